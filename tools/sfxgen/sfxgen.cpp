// sfxgen: renders every sound of the game and its music loop from code.
//
// The game ships no recorded samples. Each effect here is a few lines of
// synthesis (oscillators, noise bursts, envelopes, one-pole and resonant
// filters) tuned to the art: bright, round and a little toy-like, never
// harsh. Each effect is rendered in three variants a little apart in pitch
// (and with their own noise), so that the game can pick one at random and a
// run of kills does not sound like a machine gun.
//
//   sfxgen --out DIR            writes the sounds (Ogg Vorbis files) and
//                               sounds.json into DIR
//   sfxgen --compare A B        checks that two such folders hold the same
//                               sounds (decoded, to within a hair)
//
// Ogg Vorbis keeps the download small (a tenth of plain samples) and both
// the desktop's SDL2_mixer and the browser build's read it.
//
// The committed files in assets/sounds/ are this program's output; remake
// them with `cmake --build --preset release --target sounds`.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace {

constexpr int rate = 22050;
constexpr double tau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

// A small deterministic noise source: the same seed gives the same sound on
// every machine, so the committed files can be checked against a fresh run.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state;
};

Buffer Silence(double seconds) { return Buffer(static_cast<std::size_t>(seconds * rate), 0.0); }

double Time(std::size_t i) { return static_cast<double>(i) / rate; }

// Oscillators by phase (0..1).
double Sine(double phase) { return std::sin(tau * phase); }
double Pulse(double phase, double duty) { return phase - std::floor(phase) < duty ? 0.8 : -0.8; }
double Square(double phase) { return Pulse(phase, 0.5); }
double Triangle(double phase) {
  double p = phase - std::floor(phase);
  return 4.0 * (p < 0.5 ? p : 1.0 - p) - 1.0;
}
double Saw(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }

// Envelopes.
double Decay(double t, double seconds) { return std::exp(-t / seconds); }
double AttackDecay(double t, double attack, double seconds) {
  return t < attack ? t / attack : std::exp(-(t - attack) / seconds);
}
// Fades the last few milliseconds to zero, so no sound ends in a click.
void FadeTail(Buffer& b, double seconds = 0.01) {
  auto n = std::min(b.size(), static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

// Fades the first millisecond and a half in: an effect that starts on a
// step (a pulse wave at full height) would otherwise start with a click.
void FadeHead(Buffer& b, double seconds = 0.0015) {
  auto n = std::min(b.size(), static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < n; ++i) b[i] *= static_cast<double>(i) / static_cast<double>(n);
}

// A tone whose frequency glides from f0 to f1 (exponentially) over the
// buffer, shaped by an envelope.
template <class Wave, class Env>
void AddTone(Buffer& b, double start, double seconds, double f0, double f1, double gain, Wave wave, Env env) {
  auto first = static_cast<std::size_t>(start * rate);
  auto count = static_cast<std::size_t>(seconds * rate);
  if (b.size() < first + count) b.resize(first + count, 0.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = Time(i);
    double f = f0 * std::pow(f1 / f0, t / seconds);
    phase += f / rate;
    b[first + i] += gain * wave(phase) * env(t);
  }
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 Hz.
template <class Env>
void AddNoise(Buffer& b, double start, double seconds, double c0, double c1, double gain, Noise& noise, Env env) {
  auto first = static_cast<std::size_t>(start * rate);
  auto count = static_cast<std::size_t>(seconds * rate);
  if (b.size() < first + count) b.resize(first + count, 0.0);
  double low = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = Time(i);
    double cutoff = c0 * std::pow(c1 / c0, t / seconds);
    double k = 1.0 - std::exp(-tau * cutoff / rate);
    low += k * (noise.Next() - low);
    b[first + i] += gain * low * env(t);
  }
}

// Noise through a resonant band-pass (a state-variable filter) whose centre
// follows `centre(t)`: the air of a whoosh.
template <class Centre, class Env>
void AddBand(Buffer& b, double start, double seconds, double q, double gain, Noise& noise, Centre centre, Env env) {
  auto first = static_cast<std::size_t>(start * rate);
  auto count = static_cast<std::size_t>(seconds * rate);
  if (b.size() < first + count) b.resize(first + count, 0.0);
  double low = 0.0, band = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = Time(i);
    double f = 2.0 * std::sin(std::numbers::pi * std::min(centre(t), rate / 6.0) / rate);
    double high = noise.Next() - low - band / q;
    band += f * high;
    low += f * band;
    b[first + i] += gain * band * env(t);
  }
}

void HighPass(Buffer& b, double cutoff) {
  double k = std::exp(-tau * cutoff / rate);
  double lastIn = 0.0, out = 0.0;
  for (double& s : b) {
    out = k * (out + s - lastIn);
    lastIn = s;
    s = out;
  }
}

// Gentle saturation, then scaled so the loudest sample sits at `peak`.
void Finish(Buffer& b, double peak) {
  for (double& s : b) s = std::tanh(s * 1.2);
  double top = 0.0;
  for (double s : b) top = std::max(top, std::abs(s));
  if (top > 0.0)
    for (double& s : b) s *= peak / top;
  FadeHead(b);
  FadeTail(b);
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// ---- the effects; p is the variant's pitch ratio ----

Buffer Tap(double p, Noise&) {
  Buffer b = Silence(0.07);
  AddTone(b, 0.0, 0.07, 1100 * p, 1500 * p, 0.8, Sine, [](double t) { return AttackDecay(t, 0.002, 0.018); });
  AddTone(b, 0.0, 0.05, 2200 * p, 3000 * p, 0.2, Triangle, [](double t) { return Decay(t, 0.01); });
  return b;
}

Buffer Play(double p, Noise& n) {
  Buffer b = Silence(0.5);
  const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i)
    AddTone(b, 0.07 * i, 0.22, Note(steps[i]) * p, Note(steps[i]) * p * 1.01, 0.5,
            [](double ph) { return Pulse(ph, 0.25); }, [](double t) { return AttackDecay(t, 0.004, 0.07); });
  AddNoise(b, 0.0, 0.5, 3000, 9000, 0.15, n, [](double t) { return AttackDecay(t, 0.2, 0.1); });
  return b;
}

Buffer Launch(double p, Noise& n) {
  Buffer b = Silence(0.45);
  AddNoise(b, 0.0, 0.45, 4000, 500, 0.9, n, [](double t) { return AttackDecay(t, 0.01, 0.12); });
  AddTone(b, 0.0, 0.3, 300 * p, 1200 * p, 0.35, Triangle, [](double t) { return AttackDecay(t, 0.02, 0.08); });
  return b;
}

Buffer Whoosh(double p, Noise& n) {
  Buffer b = Silence(0.55);
  AddBand(b, 0.0, 0.55, 2.5, 0.9, n, [p](double t) { return p * (500 + 2600 * std::sin(std::numbers::pi * t / 0.55)); },
          [](double t) { double x = t / 0.55; return std::pow(std::sin(std::numbers::pi * x), 2.0) * (1.0 - 0.4 * x); });
  return b;
}

Buffer Explode(double p, Noise& n) {
  Buffer b = Silence(0.65);
  AddNoise(b, 0.0, 0.65, 6000 * p, 300 * p, 1.0, n, [](double t) { return AttackDecay(t, 0.003, 0.15); });
  AddTone(b, 0.0, 0.3, 160 * p, 45 * p, 0.9, Sine, [](double t) { return AttackDecay(t, 0.002, 0.09); });
  // The pop on top that makes it cartoonish rather than a war film.
  AddTone(b, 0.0, 0.06, 900 * p, 300 * p, 0.3, Square, [](double t) { return Decay(t, 0.015); });
  return b;
}

Buffer Mine(double p, Noise& n) {
  Buffer b = Silence(0.5);
  AddTone(b, 0.0, 0.45, 620 * p, 600 * p, 0.45, [](double ph) { return Square(ph) * Sine(ph * 2.71); },
          [](double t) { return AttackDecay(t, 0.001, 0.09); });
  AddNoise(b, 0.0, 0.3, 5000, 800, 0.6, n, [](double t) { return AttackDecay(t, 0.001, 0.06); });
  AddTone(b, 0.02, 0.25, 220 * p, 70 * p, 0.7, Sine, [](double t) { return AttackDecay(t, 0.002, 0.07); });
  return b;
}

Buffer BigBoom(double p, Noise& n) {
  Buffer b = Silence(1.3);
  AddNoise(b, 0.0, 1.3, 5000 * p, 150 * p, 1.0, n, [](double t) { return AttackDecay(t, 0.004, 0.35); });
  AddTone(b, 0.0, 0.7, 110 * p, 32 * p, 1.0, Sine, [](double t) { return AttackDecay(t, 0.003, 0.22); });
  AddNoise(b, 0.12, 0.6, 2500 * p, 400 * p, 0.5, n, [](double t) { return AttackDecay(t, 0.003, 0.12); });
  AddTone(b, 0.0, 0.08, 700 * p, 200 * p, 0.35, Square, [](double t) { return Decay(t, 0.02); });
  return b;
}

Buffer CoinDrop(double p, Noise&) {
  Buffer b = Silence(0.3);
  AddTone(b, 0.0, 0.1, Note(19) * p, Note(19) * p, 0.5, Sine, [](double t) { return AttackDecay(t, 0.002, 0.03); });
  AddTone(b, 0.1, 0.12, Note(22) * p, Note(22) * p, 0.4, Sine, [](double t) { return AttackDecay(t, 0.002, 0.03); });
  AddTone(b, 0.19, 0.11, Note(26) * p, Note(26) * p, 0.25, Sine, [](double t) { return AttackDecay(t, 0.002, 0.025); });
  return b;
}

Buffer Coin(double p, Noise&) {
  Buffer b = Silence(0.32);
  auto env1 = [](double t) { return t < 0.07 ? 1.0 : 0.0; };
  AddTone(b, 0.0, 0.07, Note(14) * p, Note(14) * p, 0.5, [](double ph) { return Pulse(ph, 0.5); }, env1);
  AddTone(b, 0.07, 0.25, Note(19) * p, Note(19) * p, 0.5, [](double ph) { return Pulse(ph, 0.5); },
          [](double t) { return Decay(t, 0.08); });
  AddTone(b, 0.07, 0.25, Note(31) * p, Note(31) * p, 0.12, Sine, [](double t) { return Decay(t, 0.05); });
  return b;
}

Buffer Crash(double p, Noise& n) {
  Buffer b = Silence(1.6);
  AddNoise(b, 0.0, 1.6, 7000 * p, 120 * p, 1.0, n, [](double t) { return AttackDecay(t, 0.002, 0.4); });
  AddTone(b, 0.0, 0.9, 130 * p, 28 * p, 1.0, Sine, [](double t) { return AttackDecay(t, 0.002, 0.3); });
  // The plane's engine dying: a falling, wobbling saw.
  AddTone(b, 0.05, 1.1, 700 * p, 90 * p, 0.28, [](double ph) { return Saw(ph) * 0.7 + Sine(ph * 0.5) * 0.3; },
          [](double t) { return AttackDecay(t, 0.05, 0.4) * (0.8 + 0.2 * std::sin(tau * 9 * t)); });
  AddNoise(b, 0.2, 0.8, 3000, 300, 0.45, n, [](double t) { return AttackDecay(t, 0.004, 0.12); });
  return b;
}

Buffer Tick(double p, Noise&) {
  Buffer b = Silence(0.15);
  AddTone(b, 0.0, 0.15, Note(27) * p, Note(27) * p, 0.6, [](double ph) { return Pulse(ph, 0.5); },
          [](double t) { return AttackDecay(t, 0.002, 0.04); });
  AddTone(b, 0.0, 0.15, Note(39) * p, Note(39) * p, 0.15, Sine, [](double t) { return Decay(t, 0.03); });
  return b;
}

void Arpeggio(Buffer& b, const std::vector<int>& notes, double step, double hold, double p, double gain) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    double f = Note(notes[i]) * p;
    AddTone(b, step * static_cast<double>(i), hold, f, f, gain, [](double ph) { return Pulse(ph, 0.3) * 0.7 + Sine(ph) * 0.3; },
            [hold](double t) { return AttackDecay(t, 0.005, hold / 3.5); });
  }
}

Buffer Complete(double p, Noise& n) {
  Buffer b = Silence(1.4);
  Arpeggio(b, {3, 7, 10, 15}, 0.1, 0.3, p, 0.45);
  for (int note : {15, 19, 22})
    AddTone(b, 0.42, 0.95, Note(note) * p, Note(note) * p, 0.3, [](double ph) { return Pulse(ph, 0.4); },
            [](double t) { return AttackDecay(t, 0.01, 0.35) * (1.0 + 0.15 * std::sin(tau * 6 * t)); });
  AddNoise(b, 0.42, 0.9, 8000, 6000, 0.12, n, [](double t) { return AttackDecay(t, 0.01, 0.2); });
  return b;
}

Buffer Fail(double p, Noise&) {
  Buffer b = Silence(1.2);
  const int notes[] = {-2, -3, -4};
  for (int i = 0; i < 3; ++i)
    AddTone(b, 0.22 * i, 0.22, Note(notes[i]) * p, Note(notes[i]) * p * 0.98, 0.5, Saw,
            [](double t) { return AttackDecay(t, 0.02, 0.12); });
  AddTone(b, 0.66, 0.54, Note(-5) * p, Note(-7) * p, 0.5, Saw,
          [](double t) { return AttackDecay(t, 0.02, 0.3) * (1.0 + 0.3 * std::sin(tau * 7 * t)); });
  Buffer soft = b;
  // A low-pass pass to make the saw a muted horn rather than a buzz.
  double low = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    low += 0.15 * (soft[i] - low);
    b[i] = low;
  }
  return b;
}

Buffer NewBest(double p, Noise& n) {
  Buffer b = Silence(1.5);
  Arpeggio(b, {3, 7, 10, 15, 19, 22, 27}, 0.07, 0.35, p, 0.35);
  for (int i = 0; i < 10; ++i) {
    double f = Note(27 + (i * 5) % 12) * p * 2.0;
    AddTone(b, 0.5 + 0.08 * i, 0.2, f, f, 0.12, Sine, [](double t) { return AttackDecay(t, 0.002, 0.05); });
  }
  AddNoise(b, 0.5, 1.0, 9000, 7000, 0.08, n, [](double t) { return AttackDecay(t, 0.05, 0.25); });
  return b;
}

Buffer Unlock(double p, Noise&) {
  Buffer b = Silence(1.1);
  AddTone(b, 0.0, 0.6, Note(3) * p, Note(15) * p, 0.3, Triangle, [](double t) { return AttackDecay(t, 0.3, 0.1); });
  for (int note : {15, 22, 27})
    AddTone(b, 0.45, 0.65, Note(note) * p, Note(note) * p, 0.3, Sine,
            [](double t) { return AttackDecay(t, 0.005, 0.2) * (1.0 + 0.2 * std::sin(tau * 5 * t)); });
  return b;
}

Buffer Buy(double p, Noise& n) {
  Buffer b = Silence(0.6);
  AddNoise(b, 0.0, 0.05, 8000, 3000, 0.6, n, [](double t) { return Decay(t, 0.01); });
  AddTone(b, 0.05, 0.5, Note(26) * p, Note(26) * p, 0.45, Sine, [](double t) { return AttackDecay(t, 0.002, 0.14); });
  AddTone(b, 0.13, 0.45, Note(31) * p, Note(31) * p, 0.45, Sine, [](double t) { return AttackDecay(t, 0.002, 0.14); });
  AddTone(b, 0.13, 0.45, Note(31) * p * 2.76, Note(31) * p * 2.76, 0.08, Sine, [](double t) { return Decay(t, 0.05); });
  return b;
}

Buffer Denied(double p, Noise&) {
  Buffer b = Silence(0.32);
  for (int i = 0; i < 2; ++i)
    AddTone(b, 0.15 * i, 0.13, 180 * p, 150 * p, 0.5, [](double ph) { return Pulse(ph, 0.5); },
            [](double t) { return t < 0.11 ? 1.0 - t / 0.2 : 0.0; });
  double low = 0.0;
  for (double& s : b) {
    low += 0.3 * (s - low);
    s = low;
  }
  return b;
}

struct Effect {
  const char* name;
  Buffer (*render)(double pitch, Noise& noise);
  int cap;        // voices of this effect at once
  double volume;  // its level in the mix, 0..1
};

// Loud effects are quieter in the mix and have fewer voices, so a cloud of
// explosions stays a texture rather than a wall. The launch warns of danger
// and stands above the music; the dull "no" of a refusal sits well under
// the Play fanfare.
const Effect effects[] = {
    {"tap", Tap, 2, 0.55},         {"play", Play, 1, 0.7},         {"launch", Launch, 3, 0.7},
    {"whoosh", Whoosh, 2, 0.5},    {"explode", Explode, 4, 0.6},   {"mine", Mine, 3, 0.6},
    {"bigboom", BigBoom, 2, 0.85}, {"coindrop", CoinDrop, 3, 0.5}, {"coin", Coin, 4, 0.55},
    {"crash", Crash, 1, 1.0},      {"tick", Tick, 1, 0.6},         {"complete", Complete, 1, 0.8},
    {"fail", Fail, 1, 0.75},       {"newbest", NewBest, 1, 0.8},   {"unlock", Unlock, 1, 0.8},
    {"buy", Buy, 1, 0.7},          {"denied", Denied, 1, 0.25},
};

constexpr double variantPitch[] = {1.0, 0.944, 1.059};  // a semitone either side

// ---- the music: twenty bars of a cheerful loop at 150 beats a minute ----
//
// 32 seconds in five four-bar sections, each with its own chords, melody
// and groove, so the loop does not repeat itself within: a verse, the same
// chords with a busier tune, a lighter breakdown on the minor chords, a
// build that walks the bass up, and a high finale whose last bar runs back
// into the start. The tunes are drawn from a seeded walk over the scale,
// so they are the same on every run.

struct Chord {
  int root;      // the bass note, semitones from A4
  int tones[3];  // the stab's notes, semitones from A5
};

struct Section {
  Chord chords[4];
  unsigned rhythm;  // which of a bar's eight eighths the tune plays (bit 0 first)
  int low, high;    // the tune's range, semitones from A4
  double kick;      // kick drum level; 0 leaves it out
  bool halfTime;    // snare on beat 3 only
  int bass;         // 0 an octave bounce, 1 a climb through the bar, 2 a syncopated figure
  int stabs;        // 0 short stabs on the off-beats, 1 longer ones on beats 2 and 4
  double lead;      // tune level
};

// C major, as semitones from A4 (C5 = 3).
bool InScale(int note) {
  const int degree = ((note - 3) % 12 + 12) % 12;
  return degree == 0 || degree == 2 || degree == 4 || degree == 5 || degree == 7 || degree == 9 || degree == 11;
}

Buffer Music() {
  constexpr double beat = 60.0 / 150.0;
  constexpr int barsPerSection = 4;
  const Chord C{-21, {3, 7, 10}}, G{-14, {2, 5, 10}}, Am{-12, {0, 3, 7}}, F{-16, {0, 5, 8}}, Em{-17, {2, 7, 10}},
      Dm{-19, {0, 5, 8}};
  const Section sections[] = {
      {{C, G, Am, F}, 0b01011101, 7, 19, 0.55, false, 0, 0, 0.14},
      {{C, G, Am, F}, 0b11110111, 10, 22, 0.5, false, 2, 1, 0.13},
      {{Am, F, C, G}, 0b00100101, 3, 15, 0.0, true, 0, 0, 0.15},
      {{F, G, Em, Am}, 0b10111011, 7, 20, 0.45, false, 1, 0, 0.13},
      {{Dm, Em, F, G}, 0b11011111, 12, 24, 0.6, false, 2, 1, 0.12},
  };
  constexpr int bars = static_cast<int>(std::size(sections)) * barsPerSection;
  const double length = bars * 4 * beat;
  Buffer b = Silence(length + 1.0);  // room for tails, folded back below
  Buffer hats = Silence(length + 1.0);
  Noise n(99);
  Noise tune(2026);
  int note = 10, repeats = 0;
  for (int bar = 0; bar < bars; ++bar) {
    const Section& sec = sections[bar / barsPerSection];
    const Chord& chord = sec.chords[bar % barsPerSection];
    const bool lastBar = bar == bars - 1;
    double t0 = bar * 4 * beat;
    // Bass on the eighths: an octave bounce, a climb through the chord, or
    // a syncopated figure with rests (-1).
    for (int e = 0; e < 8; ++e) {
      const int figures[3][8] = {{0, 12, 0, 12, 0, 12, 0, 12}, {0, 0, 4, 4, 7, 7, 9, 11}, {0, -1, -1, 7, -1, 12, 10, 7}};
      int step = figures[sec.bass][e];
      if (step < 0) continue;
      double f = Note(chord.root + step);
      double hold = sec.bass == 2 ? beat * 0.9 : beat / 2;
      AddTone(b, t0 + e * beat / 2, hold, f, f, sec.kick > 0.0 ? 0.35 : 0.28, Triangle,
              [](double t) { return AttackDecay(t, 0.005, 0.12); });
    }
    // Chord stabs on the off-beats (held pads in the breakdown).
    for (int k = 0; k < 4; ++k)
      for (int tone : chord.tones) {
        double f = Note(tone - 12);
        if (sec.kick <= 0.0) {
          if (k == 0)
            AddTone(b, t0, 4 * beat, f, f, 0.05, Triangle, [](double t) { return AttackDecay(t, 0.3, 0.9); });
          continue;
        }
        if (sec.stabs == 1) {
          if (k % 2 == 1)
            AddTone(b, t0 + k * beat, 0.35, f * 2.0, f * 2.0, 0.06, [](double ph) { return Pulse(ph, 0.125); },
                    [](double t) { return AttackDecay(t, 0.006, 0.12); });
          continue;
        }
        AddTone(b, t0 + (k + 0.5) * beat, 0.18, f, f, 0.09, [](double ph) { return Pulse(ph, 0.25); },
                [](double t) { return AttackDecay(t, 0.004, 0.05); });
      }
    // The tune: a walk over the scale that leans on the chord's notes.
    for (int s = 0; s < 8; ++s) {
      if (!(sec.rhythm >> s & 1u)) continue;
      // A step or a small leap; off the top or bottom of the range it turns
      // back, and it never stays on one note for long.
      int jump = static_cast<int>(std::lround(tune.Next() * 4.0));
      if (jump == 0 && ++repeats > 1) jump = note > (sec.low + sec.high) / 2 ? -2 : 2;
      if (jump != 0) repeats = 0;
      int next = note + jump;
      if (next > sec.high) next = note - std::abs(jump) - 1;
      if (next < sec.low) next = note + std::abs(jump) + 1;
      next = std::clamp(next, sec.low, sec.high);
      while (!InScale(next)) ++next;
      // On the beat, snap to the nearest chord tone (an octave up or down).
      if (s % 2 == 0) {
        int best = next, distance = 99;
        for (int tone : chord.tones)
          for (int octave : {-12, 0, 12}) {
            int candidate = tone + octave;
            if (candidate >= sec.low - 2 && candidate <= sec.high + 2 && std::abs(candidate - next) < distance) {
              best = candidate;
              distance = std::abs(candidate - next);
            }
          }
        next = best;
      }
      note = next;
      bool held = s + 1 < 8 && !(sec.rhythm >> (s + 1) & 1u);
      double hold = beat / 2 * (held ? 1.9 : 0.95);
      double f = Note(note);
      AddTone(b, t0 + s * beat / 2, hold, f, f, sec.lead, [](double ph) { return Pulse(ph, 0.5) * 0.5 + Triangle(ph) * 0.5; },
              [](double t) { return AttackDecay(t, 0.01, 0.16) * (1.0 + 0.05 * std::sin(tau * 5.5 * t)); });
    }
    // Drums: kick on 1 and 3, snare on 2 and 4 (on 3 alone at half time),
    // and a run of snares through the last bar back into the top.
    for (int k = 0; k < 4; ++k) {
      double t = t0 + k * beat;
      if (sec.kick > 0.0 && k % 2 == 0)
        AddTone(b, t, 0.25, 140, 45, sec.kick, Sine, [](double x) { return AttackDecay(x, 0.002, 0.07); });
      // A pushed kick before beat 3 where the bass is syncopated.
      if (sec.kick > 0.0 && sec.bass == 2 && k == 1)
        AddTone(b, t + beat / 2, 0.2, 130, 45, sec.kick * 0.7, Sine, [](double x) { return AttackDecay(x, 0.002, 0.06); });
      bool snare = sec.halfTime ? k == 2 : k % 2 == 1;
      if (snare) AddNoise(b, t, 0.2, 5000, 1500, 0.35, n, [](double x) { return AttackDecay(x, 0.001, 0.05); });
    }
    if (lastBar)
      for (int e = 4; e < 8; ++e)
        AddNoise(b, t0 + e * beat / 2, 0.15, 5000, 1800, 0.18 + 0.04 * e, n,
                 [](double x) { return AttackDecay(x, 0.001, 0.04); });
    // Hats on the eighths; sixteenths in the finale, none in the breakdown's first bar.
    int perBar = bar / barsPerSection == 4 ? 16 : 8;
    if (sec.kick <= 0.0 && bar % barsPerSection == 0) perBar = 0;
    for (int e = 0; e < perBar; ++e)
      AddNoise(hats, t0 + e * 4 * beat / perBar, 0.05, 9000, 9000, e % 2 ? 0.12 : 0.07, n,
               [](double x) { return Decay(x, 0.012); });
  }
  HighPass(hats, 5000);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] += hats[i];
  // Fold the tails past the end back onto the start, so the loop is seamless.
  auto loop = static_cast<std::size_t>(length * rate);
  for (std::size_t i = loop; i < b.size(); ++i) b[i - loop] += b[i];
  b.resize(loop);
  for (double& s : b) s = std::tanh(s);
  double top = 0.0;
  for (double s : b) top = std::max(top, std::abs(s));
  for (double& s : b) s *= 0.7 / top;
  return b;
}

// ---- files ----

// Vorbis's quality scale runs from -0.1 to 1; this keeps the noise bursts
// and the music clean at 22 kHz mono for about 30 kbit/s.
constexpr float vorbisQuality = 0.1f;

// One Ogg Vorbis file. The stream's serial number is fixed, so the same
// samples give the same bytes on every run.
bool WriteOgg(const std::string& path, const Buffer& b) {
  std::ofstream out(path, std::ios::binary);
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, vorbisQuality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "sfxgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5d17);
  ogg_page page;
  ogg_packet packet;
  auto writePage = [&] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  while (ogg_stream_flush(&stream, &page)) writePage();

  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage();
      }
    }
  };
  constexpr std::size_t piece = 4096;
  for (std::size_t at = 0; at < b.size(); at += piece) {
    std::size_t n = std::min(piece, b.size() - at);
    float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) in[0][i] = static_cast<float>(std::clamp(b[at + i], -1.0, 1.0));
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) writePage();

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return static_cast<bool>(out);
}

// A file's samples, decoded, as floats.
bool ReadOgg(const std::string& path, std::vector<float>& samples) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return false;
  samples.clear();
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&file);
      return false;
    }
    if (n == 0) break;
    samples.insert(samples.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&file);
  return true;
}

// Writes a sound whose decoded samples peak at `peak`. The encoder shapes
// its noise to the ear, not to the waveform, so a noisy sound's decoded
// peaks can stand several decibels above its own; a file that decodes too
// loud is made again from quieter samples, so none clips when played.
bool WriteSound(const std::string& path, Buffer b, double peak) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::vector<float> decoded;
    if (!WriteOgg(path, b) || !ReadOgg(path, decoded)) return false;
    float top = 0.0f;
    for (float s : decoded) top = std::max(top, std::abs(s));
    if (top <= peak) return true;
    for (double& s : b) s *= peak / top * 0.98;
  }
  return true;
}

int Render(const std::string& dir) {
  std::string manifest = "{\n  \"rate\": " + std::to_string(rate) + ",\n  \"music\": \"music.ogg\",\n  \"effects\": [\n";
  std::uint32_t seed = 1;
  for (std::size_t e = 0; e < std::size(effects); ++e) {
    const Effect& effect = effects[e];
    std::string files, seconds;
    for (std::size_t v = 0; v < std::size(variantPitch); ++v) {
      Noise noise(seed++);
      Buffer b = effect.render(variantPitch[v], noise);
      Finish(b, 0.89);  // -1 dBFS
      std::string file = std::string(effect.name) + "_" + std::to_string(v + 1) + ".ogg";
      if (!WriteSound(dir + "/" + file, b, 0.89)) {
        std::cerr << "sfxgen: cannot write " << dir << "/" << file << "\n";
        return 1;
      }
      char length[32];
      std::snprintf(length, sizeof length, "%.3f", static_cast<double>(b.size()) / rate);
      files += std::string(v ? ", " : "") + "\"" + file + "\"";
      seconds += std::string(v ? ", " : "") + length;
    }
    char volume[16];
    std::snprintf(volume, sizeof volume, "%.2f", effect.volume);
    manifest += std::string("    {\"name\": \"") + effect.name + "\", \"cap\": " + std::to_string(effect.cap) +
                ", \"volume\": " + volume + ", \"files\": [" + files + "], \"seconds\": [" + seconds + "]}" +
                (e + 1 < std::size(effects) ? ",\n" : "\n");
  }
  manifest += "  ]\n}\n";
  if (!WriteSound(dir + "/music.ogg", Music(), 0.89)) {
    std::cerr << "sfxgen: cannot write " << dir << "/music.ogg\n";
    return 1;
  }
  std::ofstream(dir + "/sounds.json") << manifest;
  return 0;
}

// Two renderings agree when every file decodes to the same length and no
// sample differs by more than a hair (floating-point rounding may differ
// between compilers, and the encoder may then round a little differently;
// a changed sound differs by far more).
int Compare(const std::string& a, const std::string& b) {
  std::vector<std::string> names{"music.ogg"};
  for (const Effect& effect : effects)
    for (std::size_t v = 0; v < std::size(variantPitch); ++v)
      names.push_back(std::string(effect.name) + "_" + std::to_string(v + 1) + ".ogg");
  int differing = 0;
  for (const std::string& name : names) {
    std::vector<float> x, y;
    if (!ReadOgg(a + "/" + name, x) || !ReadOgg(b + "/" + name, y) || x.size() != y.size()) {
      std::cerr << "sfxgen: " << name << " is missing, unreadable or of another length\n";
      ++differing;
      continue;
    }
    for (std::size_t i = 0; i < x.size(); ++i)
      if (std::abs(x[i] - y[i]) > 1.0f / 256.0f) {
        std::cerr << "sfxgen: " << name << " differs at sample " << i << "\n";
        ++differing;
        break;
      }
  }
  std::ifstream ma(a + "/sounds.json"), mb(b + "/sounds.json");
  std::string ta((std::istreambuf_iterator<char>(ma)), {}), tb((std::istreambuf_iterator<char>(mb)), {});
  if (ta != tb) {
    std::cerr << "sfxgen: sounds.json differs\n";
    ++differing;
  }
  if (differing)
    std::cerr << "sfxgen: remake the sounds with `cmake --build --preset release --target sounds`\n";
  return differing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--out") return Render(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--compare") return Compare(argv[2], argv[3]);
  std::cerr << "usage: sfxgen --out DIR | sfxgen --compare DIR DIR\n";
  return 2;
}

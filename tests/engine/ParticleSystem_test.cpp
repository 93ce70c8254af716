// Emission, stopping, pausing (with child systems), colour over lifetime
// and world-space trails.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/World.h"

namespace {

using engine::ParticleSystem;

// Drives particle systems through fixed frames of 1/60 s and checks counts, positions and colours
// against values worked out from rate, lifetime and speed. Make gives a silent system with round
// numbers: 30 particles a second, each living one second at speed 1. Tests change the fields they
// need before calling Play, then step with Frames. Positions are read either raw from the
// particles or through WorldPosition, which takes the simulation space into account.
class ParticleSystemTest : public WorldFixture {
 protected:
  // Made the way a scene makes it: settled before it is first shown.
  ParticleSystem& Make(const char* name, engine::Transform* parent = nullptr) {
    // The batch spans both creation and setup, so playOnAwake is already false when the system
    // wakes; otherwise it could start on its defaults.
    world.BeginBatch();
    auto& ps = world.CreateObject(name, parent).AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.rateOverTime = 30.0f;
    ps.startLifetime = 1.0f;
    ps.startSpeed = 1.0f;
    world.EndBatch();
    return ps;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUntilStoppedThenTheRestLiveOut) {
  ParticleSystem& ps = Make("trail");
  Frames(30);
  EXPECT_EQ(ps.particleCount(), 0) << "not playing on awake";
  ps.Play();
  EXPECT_TRUE(ps.isEmitting());
  Frames(30);  // half a second at 30 a second
  // 0.5 s * 30 = 15, with one either way for the fraction of a particle carried between frames.
  // None has reached its one-second lifetime yet.
  EXPECT_NEAR(ps.particleCount(), 15, 1);
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  int left = ps.particleCount();
  // After 20 frames the oldest particle is about 0.83 s old, so some must remain. The 50 frames
  // that follow bring the time since Stop to 1.17 s, past the lifetime of even the last one
  // emitted.
  Frames(20);
  EXPECT_LE(ps.particleCount(), left);
  EXPECT_GT(ps.particleCount(), 0) << "stopping does not clear what is out";
  Frames(50);
  EXPECT_EQ(ps.particleCount(), 0) << "each dies at the end of its lifetime";
}

TEST_F(ParticleSystemTest, PauseFreezesEverythingInPlaceAndPlayGoesOn) {
  ParticleSystem& ps = Make("trail");
  ps.Play();
  Frames(20);
  ps.Pause();
  // A copy, not a reference, so it keeps the old positions and ages for the comparison.
  auto frozen = ps.particles();
  ASSERT_FALSE(frozen.empty());
  // Two seconds is twice the lifetime, so particles that still aged would be gone.
  Frames(120);
  ASSERT_EQ(ps.particles().size(), frozen.size());
  for (std::size_t i = 0; i < frozen.size(); ++i) {
    EXPECT_EQ(ps.particles()[i].position, frozen[i].position);
    EXPECT_EQ(ps.particles()[i].age, frozen[i].age);
  }
  EXPECT_TRUE(ps.isPaused());
  EXPECT_FALSE(ps.isEmitting());
  ps.Play();
  Frames(1);
  EXPECT_NE(ps.particles()[0].position, frozen[0].position);
}

TEST_F(ParticleSystemTest, ChildSystemsAreSwitchedTogetherUnlessToldOtherwise) {
  ParticleSystem& parent = Make("parent");
  ParticleSystem& child = Make("child", &parent.transform());
  ParticleSystem& grandchild = Make("grandchild", &child.transform());
  parent.Play();
  EXPECT_TRUE(child.isEmitting());
  EXPECT_TRUE(grandchild.isEmitting());
  parent.Pause();
  EXPECT_TRUE(grandchild.isPaused());
  parent.Play(false);
  EXPECT_TRUE(parent.isEmitting());
  EXPECT_TRUE(child.isPaused()) << "withChildren false leaves the children alone";
  parent.Stop();
  EXPECT_FALSE(child.isEmitting());
  EXPECT_FALSE(grandchild.isEmitting());
}

TEST_F(ParticleSystemTest, ColourFollowsTheGradientOverEachLife) {
  ParticleSystem& ps = Make("smoke");
  ps.startColor = {1.0f, 1.0f, 1.0f, 0.5f};
  ps.colorOverLifetime.enabled = true;
  // The first list fades red to blue, the second fades alpha from 1 to 0.
  ps.colorOverLifetime.color.SetKeys({{{1, 0, 0, 1}, 0.0f}, {{0, 0, 1, 1}, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  ParticleSystem::Particle p;
  p.lifetime = 2.0f;
  // Age 0.5 of lifetime 2 is a quarter of the way: red 0.75, blue 0.25, and alpha 0.75 times the
  // start alpha 0.5, which is 0.375.
  p.age = 0.5f;
  engine::Color c = ps.ParticleColor(p);
  EXPECT_FLOAT_EQ(c.r, 0.75f);
  EXPECT_FLOAT_EQ(c.b, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 0.5f * 0.75f) << "the start colour multiplies the gradient";
  ps.colorOverLifetime.enabled = false;
  EXPECT_EQ(ps.ParticleColor(p), ps.startColor);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAndFillTheEmittersPath) {
  ParticleSystem& ps = Make("trail");
  // With no speed of their own, particles stay where they were emitted, so x shows the emitter's
  // place at that moment.
  ps.startSpeed = 0.0f;
  ps.rateOverTime = 600.0f;  // ten a frame
  ps.Play();
  Frames(1);
  ps.transform().localPosition = {1.0f, 0.0f, 0.0f};
  Frames(1);
  // The second frame's ten particles are spread along the way it moved.
  int between = 0;
  for (const auto& p : ps.particles())
    if (p.position.x > 0.05f && p.position.x < 0.95f) ++between;
  // Ten particles over one unit lie about 0.1 apart. The bounds leave out both ends, where the
  // first frame's particles also sit, so 8 is enough.
  EXPECT_GE(between, 8);
  ps.transform().localPosition = {5.0f, 0.0f, 0.0f};
  // No frame has run since the move to 5, so nothing may be beyond 1 unless old particles followed
  // the emitter.
  for (const auto& p : ps.particles()) EXPECT_LE(ps.WorldPosition(p).x, 1.0f + 1e-5f);

  // Taken away while hidden and brought back, it draws no streak across.
  ps.gameObject().SetActive(false);
  ps.transform().localPosition = {50.0f, 0.0f, 0.0f};
  ps.gameObject().SetActive(true);
  Frames(1);
  // Older particles lie at 5 or less and new ones at 50 or more. Filling the path across the
  // hidden move would put some in between.
  for (const auto& p : ps.particles()) EXPECT_TRUE(p.position.x <= 5.0f + 1e-5f || p.position.x >= 50.0f - 1e-5f);
}

TEST_F(ParticleSystemTest, LocalSpaceParticlesMoveWithTheEmitterAndBurstsFireOnce) {
  ParticleSystem& ps = Make("sparks");
  ps.simulationSpace = ParticleSystem::SimulationSpace::Local;
  ps.rateOverTime = 0.0f;
  ps.looping = false;
  ps.duration = 0.1f;
  // Twelve particles at time 0. The rate is 0, so the whole count comes from this burst.
  ps.bursts = {{0.0f, 12}};
  ps.Play();
  Frames(1);
  EXPECT_EQ(ps.particleCount(), 12);
  Frames(10);
  // 11 frames are about 0.18 s, past the 0.1 s duration but well within the one-second lifetime: a
  // repeated burst would show as more than 12.
  EXPECT_EQ(ps.particleCount(), 12);
  EXPECT_FALSE(ps.isEmitting()) << "a system that does not loop stops after its duration";
  glm::vec3 before = ps.WorldPosition(ps.particles()[0]);
  ps.transform().localPosition += glm::vec3(3.0f, 0.0f, 0.0f);
  // No frame runs between the two readings, so the shift comes from the emitter's transform and
  // not from the particle's own motion.
  EXPECT_NEAR(ps.WorldPosition(ps.particles()[0]).x, before.x + 3.0f, 1e-4f);
}

}  // namespace

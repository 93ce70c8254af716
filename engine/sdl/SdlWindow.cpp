#include "engine/sdl/SdlWindow.h"

#include "engine/FramePacer.h"

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/Identity.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/sdl/SdlDevice.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/SdlKeys.h"
#include "engine/sdl/SdlRenderer.h"

// Last: on X11 it brings Xlib's macros with it.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace engine {
namespace {

// The first frame's pictures as the last run found them, made on up to four
// threads of their own (the caller's thread goes on with SDL's start-up).
MadePictures MakeFirstFramePictures(std::shared_ptr<const PictureCache> cache) {
  const PictureCache::Wanted wanted = cache->FirstFrame();
  MadePictures made(wanted.size());
  std::vector<std::optional<std::filesystem::path>> files;
  for (const auto& [path, w, h] : wanted) files.push_back(Resources::Find(path));
  auto work = [&](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < wanted.size(); i += step) {
      const auto& [path, w, h] = wanted[i];
      made[i] = {path, w, h, files[i] ? cache->Rasterise(*files[i], w, h) : nullptr};
    }
  };
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::thread> pool;
  try {
    for (std::size_t i = 1; i < workers; ++i) pool.emplace_back(work, i, workers);
  } catch (const std::system_error&) {
    // Fewer threads: those there are take turns below.
    for (std::size_t i = pool.size() + 1; i < workers; ++i) work(i, workers);
  }
  work(0, workers);
  for (auto& thread : pool) thread.join();
  return made;
}

// The first frame's texts as the last run drew them, rendered white with
// fonts of their own once the fonts are found. Until the renderer takes
// them, only this thread calls SDL_ttf (FreeType is not to be entered from
// two threads at once).
MadeTexts MakeFirstFrameTexts(std::shared_ptr<const PictureCache> cache, std::shared_future<SystemFonts> fonts) {
  MadeTexts made;
  const PictureCache::Lines wanted = cache->FirstFrameTexts();
  if (wanted.empty()) return made;
  const SystemFonts& paths = fonts.get();
  for (const auto& [text, size, bold] : wanted) {
    TTF_Font* font = nullptr;
    for (const auto& [openSize, openBold, open] : made.fonts)
      if (openSize == size && openBold == bold) font = open;
    if (!font) {
      const std::string& path = bold && !paths.bold.empty() ? paths.bold : paths.regular;
      if (path.empty() || !(font = TTF_OpenFont(path.c_str(), size))) continue;
      made.fonts.emplace_back(size, bold, font);
    }
    made.lines.emplace_back(text, size, bold, TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0));
  }
  return made;
}

// The window's icon, drawn from the game's own art at the size window
// managers most often show (kept in the picture cache, when there is one,
// as the pictures are); null when there is none. Safe on any thread.
SDL_Surface* RasteriseIcon(const std::shared_ptr<const PictureCache>& cache) {
  const std::string& asset = AppIdentity::Get().iconAsset;
  if (asset.empty()) return nullptr;
  auto path = Resources::Find(asset);
  if (!path) return nullptr;
  SDL_Surface* icon = cache ? cache->Rasterise(*path, 128, 128) : RasteriseSvg(*path, 128, 128);
  if (!icon) Log::Warning("cannot draw the window icon from " + path->string());
  return icon;
}

// Starts `task` on a thread of its own, or runs it here when no thread can
// be had.
template <class T, class F>
std::future<T> Ahead(F task) {
  try {
    return std::async(std::launch::async, task);
  } catch (const std::system_error&) {
    std::promise<T> done;
    done.set_value(task());
    return done.get_future();
  }
}

// Window pixels to logical pixels (origin bottom-left, y up), undoing the
// letterbox. Touches come as fractions of the window and need this.
glm::vec2 ToLogical(SDL_Renderer* renderer, float windowX, float windowY) {
  float lx = 0;
  float ly = 0;
  SDL_RenderWindowToLogical(renderer, static_cast<int>(windowX), static_cast<int>(windowY), &lx, &ly);
  return {lx, static_cast<float>(Screen::height) - ly};
}

// Mouse positions: once a logical size is set, SDL's renderer has already
// turned them into logical pixels (y down), so only the axis flips.
glm::vec2 MouseToLogical(int x, int y) {
  return {static_cast<float>(x), static_cast<float>(Screen::height) - static_cast<float>(y)};
}

std::optional<PadButton> PadButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    default: return std::nullopt;
  }
}

// A saved position is used only while some display still shows the
// window's middle; a monitor unplugged since would hide it.
bool OnSomeDisplay(int x, int y, int w, int h) {
  SDL_Point middle{x + w / 2, y + h / 2};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) return true;
  }
  return false;
}

// Frames before the first screen shows are never held (see Present), up to
// this many.
constexpr int unheldFrames = 10;

// At rest, a frame every quarter second, once no input came for a second.
constexpr Uint64 restAfterMs = 1000;
constexpr int restingFrameMs = 250;

// Whether a window manager runs: full screen is a request to it, and with
// none (a bare X server, a kiosk) nobody carries it out. A manager that
// follows the desktop standard announces itself on the root window.
bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                              &count, &after, &data);
  bool found = rc == Success && data && count == 1;
  if (data) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

class Window final {
 public:
  Window(World& game, const WindowOptions& windowOptions, const std::function<void(bool)>& onPauseOrQuitHook)
      : world(game), options(windowOptions), onPauseOrQuit(onPauseOrQuitHook) {}

  bool Open();
  void Run();
  void Close();

 private:
  // Takes the waiting events; false once the window should close.
  bool Pump();
  float Tick();
  void Present();
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleFinger(const SDL_TouchFingerEvent& finger, Uint32 type);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void ToggleFullscreen();
  void RefreshOutput();
  void SetIcon(SDL_Surface* icon);
  void StartWhatCanWait();
  void NoteWindowedPlacement();
  double FramePeriod() const;

  World& world;
  const WindowOptions& options;
  const std::function<void(bool)>& onPauseOrQuit;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  SdlDevice* device = nullptr;
  WindowPlacement placement;  // the last windowed size and position
  bool coveringDisplay = false;  // full screen done by hand, with no window manager
  bool running = true;
  bool pointerDown = false;
  glm::vec2 pointer{0.0f};
  SDL_FingerID finger = 0;
  bool fingerActive = false;
  bool startedWhatCanWait = false;
  int frames = 0;
  int presented = 0;
  int outputWidth = 0;  // the output size the letterbox was last worked out for
  int outputHeight = 0;
  Uint64 last = 0;
  Uint64 frameStart = 0;
  Uint64 lastInputMs = 0;
  double frequency = 1.0;
};

bool Window::Open() {
  // Ahead of SDL, on threads of their own: none needs the renderer. SDL_ttf
  // needs no SDL, and is started here, before any thread uses it.
  TTF_Init();
  std::shared_future<SystemFonts> fonts = Ahead<SystemFonts>(FindSystemFonts).share();
  std::shared_ptr<const PictureCache> cache;
  std::future<MadePictures> pictures;
  std::future<PictureCache::ShownFrame> shown;
  std::future<MadeTexts> texts;
  if (!options.pictureCache.empty()) {
    cache = std::make_shared<PictureCache>(options.pictureCache);
    pictures = Ahead<MadePictures>([cache] { return MakeFirstFramePictures(cache); });
    shown = Ahead<PictureCache::ShownFrame>([cache] { return cache->LoadShownFrame(); });
    texts = Ahead<MadeTexts>([cache, fonts] { return MakeFirstFrameTexts(cache, fonts); });
  }
  std::future<SDL_Surface*> icon = Ahead<SDL_Surface*>([cache] { return RasteriseIcon(cache); });
  // A window that cannot open lets go of what was made for it.
  auto dropMadeAhead = [&] {
    if (pictures.valid())
      for (auto& made : pictures.get()) SDL_FreeSurface(std::get<3>(made));
    if (shown.valid()) SDL_FreeSurface(shown.get().pixels);
    if (icon.valid()) SDL_FreeSurface(icon.get());
    if (texts.valid()) {
      MadeTexts made = texts.get();
      for (auto& line : made.lines) SDL_FreeSurface(std::get<3>(line));
      for (auto& font : made.fonts) TTF_CloseFont(std::get<2>(font));
    }
    TTF_Quit();
  };
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // SDL would minimise a full-screen window that loses focus; the game
  // pauses instead, and the player comes back to the pause panel.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("cannot start the window: ") + SDL_GetError());
    dropMadeAhead();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  placement = options.placement;
  placement.width = std::max(placement.width, minimumWindowWidth);
  placement.height = std::max(placement.height, minimumWindowHeight);
  // A remembered size larger than the screen (a hand-edited 16384 square)
  // would make every frame draw that many pixels for nothing.
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    placement.width = std::min(placement.width, std::max(usable.w, minimumWindowWidth));
    placement.height = std::min(placement.height, std::max(usable.h, minimumWindowHeight));
  }
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  if (placement.x && placement.y && OnSomeDisplay(*placement.x, *placement.y, placement.width, placement.height)) {
    x = *placement.x;
    y = *placement.y;
  } else {
    placement.x.reset();
    placement.y.reset();
  }
  window = SDL_CreateWindow(AppIdentity::Get().title.c_str(), x, y, placement.width, placement.height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::Error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_Quit();
    dropMadeAhead();
    return false;
  }
  SDL_SetWindowMinimumSize(window, minimumWindowWidth, minimumWindowHeight);
  SetIcon(icon.get());
  Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  sdl = SDL_CreateRenderer(window, -1, flags);
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, 0);
  if (!sdl) {
    Log::Error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    dropMadeAhead();
    return false;
  }
  // The desktop's device services, for as long as SDL runs.
  auto ownDevice = std::make_unique<SdlDevice>(world);
  device = ownDevice.get();
  Device::Install(std::move(ownDevice));
  renderer = std::make_unique<SdlRenderer>(sdl, fonts.get());
  if (cache) {
    renderer->UsePictureCache(cache);
    renderer->TakeMadePictures(std::move(pictures));
    renderer->TakeShownFrame(std::move(shown));
    renderer->TakeMadeTexts(std::move(texts));
  }
  world.SetRenderer(renderer.get());
  if (placement.fullscreen) ToggleFullscreen();
  frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  last = frameStart = SDL_GetPerformanceCounter();
  lastInputMs = SDL_GetTicks64();
  return true;
}

void Window::SetIcon(SDL_Surface* icon) {
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// What the first screen does without: game controllers (looking for them
// walks the system's input devices, a few milliseconds SDL spends before any
// window could show). A pad already plugged in is announced by SDL as added
// once this runs, and opened then like one plugged in later.
void Window::StartWhatCanWait() {
  startedWhatCanWait = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info(std::string("game controllers cannot be used: ") + SDL_GetError());
}

void Window::Run() {
  // Each frame: take what happened (a quit request ends the loop there),
  // advance the game by the time that passed, let it draw, show the picture.
  while (Pump()) {
    for (float frameTime : FramePacer::Times(Tick())) world.Frame(frameTime);
    Present();
  }
}

bool Window::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    lastInputMs = SDL_GetTicks64();
    switch (event.type) {
      case SDL_QUIT: running = false; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
          pointerDown = event.type == SDL_MOUSEBUTTONDOWN;
          pointer = MouseToLogical(event.button.x, event.button.y);
        }
        break;
      case SDL_MOUSEMOTION: pointer = MouseToLogical(event.motion.x, event.motion.y); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(event.key); break;
      case SDL_TEXTINPUT:
        if (world.input().TextWanted()) world.input().TypeText(event.text.text);
        break;
      case SDL_DROPFILE:
        if (event.drop.file) {
          world.input().ReportDroppedFile(event.drop.file);
          SDL_free(event.drop.file);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: HandleFinger(event.tfinger, event.type); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto button = PadButtonOf(event.cbutton.button))
          world.input().SetPadButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.caxis.which)) {
            auto axis = [pad](SDL_GameControllerAxis a) {
              return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
            };
            // The stick's y grows downwards; the game's grows up.
            world.input().SetPadStick({axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)});
          }
        break;
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_APP_WILLENTERBACKGROUND:
        world.input().ReportFocusLost();
        onPauseOrQuit(false);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED: device->HandleEvent(event); break;
      default: break;
    }
    world.input().SetPointer(pointerDown, pointer);
  }
  return running;
}

void Window::HandleKey(const SDL_KeyboardEvent& key) {
  bool down = key.type == SDL_KEYDOWN;
  SDL_Keycode code = key.keysym.sym;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (down && !key.repeat && (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)))) {
    ToggleFullscreen();
    return;
  }
  // A text field takes Backspace (held, it repeats) and a paste.
  if (down && world.input().TextWanted()) {
    if (code == SDLK_BACKSPACE) world.input().EraseText();
    if (code == SDLK_v && (key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText())
      if (char* text = SDL_GetClipboardText()) {
        world.input().TypeText(text);
        SDL_free(text);
      }
  }
  // A held key repeats; the game sees one press, and the key held.
  if (key.repeat) return;
  if (auto k = KeyOf(code)) world.input().SetKey(*k, down, (key.keysym.mod & KMOD_SHIFT) != 0);
}

void Window::HandleFinger(const SDL_TouchFingerEvent& touch, Uint32 type) {
  // Only the first finger steers; others are ignored until it lifts.
  if (type == SDL_FINGERDOWN && !fingerActive) {
    fingerActive = true;
    finger = touch.fingerId;
  }
  if (!fingerActive || touch.fingerId != finger) return;
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  pointer = ToLogical(sdl, touch.x * float(ww), touch.y * float(wh));
  pointerDown = type != SDL_FINGERUP;
  if (type == SDL_FINGERUP) fingerActive = false;
}

void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      // Keys held as the focus went would otherwise stay down for ever.
      world.input().ReleaseAll();
      world.input().ReportFocusLost();
      onPauseOrQuit(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      // The minimum is a hint that not every window manager (and no bare X
      // server) keeps: a window made smaller is set back to it.
      if (!coveringDisplay && (event.data1 < minimumWindowWidth || event.data2 < minimumWindowHeight))
        SDL_SetWindowSize(window, std::max(event.data1, minimumWindowWidth),
                          std::max(event.data2, minimumWindowHeight));
      [[fallthrough]];
    case SDL_WINDOWEVENT_MOVED:
      RefreshOutput();
      NoteWindowedPlacement();
      break;
    case SDL_WINDOWEVENT_CLOSE: running = false; break;
    default: break;
  }
  // Sound only while the window is shown and has the keyboard.
  Uint32 state = SDL_GetWindowFlags(window);
  audio::Audio::Get().SetFocused((state & SDL_WINDOW_INPUT_FOCUS) != 0 &&
                                 (state & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0);
}

void Window::NoteWindowedPlacement() {
  Uint32 flags = SDL_GetWindowFlags(window);
  if (coveringDisplay) return;
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &placement.width, &placement.height);
  // The place kept is the frame's, not the picture's: a window manager puts
  // a new window's frame (title bar and border) where it is asked to, so a
  // window opened where its picture was would come back a title bar lower
  // each time. Without a window manager there is no frame, and the two are
  // the same.
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  placement.x = x - left;
  placement.y = y - top;
}

// Between the window and full screen at the desktop's own resolution (no
// mode switch, so it is quick and leaves other windows alone). With no
// window manager to ask, the window itself is made borderless and laid over
// its display, and put back the same way.
void Window::ToggleFullscreen() {
  bool full = coveringDisplay || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) NoteWindowedPlacement();
  if (coveringDisplay) {
    // Only without a window manager, so with no frame: the frame's place
    // is the picture's.
    coveringDisplay = false;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, placement.width, placement.height);
    SDL_SetWindowPosition(window, placement.x.value_or(SDL_WINDOWPOS_CENTERED),
                          placement.y.value_or(SDL_WINDOWPOS_CENTERED));
  } else if (!full && !HasWindowManager(window)) {
    SDL_Rect bounds;
    int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
      Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
      return;
    }
    coveringDisplay = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
  } else {
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
      return;
    }
    if (full) SDL_SetWindowSize(window, placement.width, placement.height);
  }
  // The letterbox is worked out again for the output's new size, whether
  // or not a resize event follows.
  RefreshOutput();
}

void Window::RefreshOutput() {
  // The letterbox follows the output's size as it is now: the logical size
  // set again makes SDL work out the viewport and scale afresh.
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) return;
  outputWidth = w;
  outputHeight = h;
  SDL_RenderSetViewport(sdl, nullptr);
  SDL_RenderSetLogicalSize(sdl, Screen::width, Screen::height);
}

double Window::FramePeriod() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  return 1.0 / static_cast<double>(hz > 0 ? hz : 60);
}

float Window::Tick() {
  Uint64 now = SDL_GetPerformanceCounter();
  // A stall (a dragged window) is not replayed as one huge step.
  float dt = std::min(0.1f, static_cast<float>(static_cast<double>(now - last) / frequency));
  last = now;
  return dt;
}

void Window::Present() {
  // A frame before the first screen (the loader's) shows nothing worth a
  // present, which costs several milliseconds there: its drawing is only
  // carried out.
  if (renderer->TakeFrameOnWindow()) {
    // Shown already: presenting the back buffer would only cover it.
  } else if (renderer->ShownAnything() || presented >= unheldFrames) {
    SDL_RenderPresent(sdl);
  } else {
    SDL_RenderFlush(sdl);
  }
  // Without a window manager the X server may resize the window for full
  // screen without any event SDL turns into a resize: the output's size is
  // checked every frame, and a change works the letterbox out again.
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(sdl, &w, &h) == 0 && (w != outputWidth || h != outputHeight)) RefreshOutput();
  if (options.afterPresent && !options.afterPresent()) running = false;
  if (options.maxFrames > 0 && ++frames >= options.maxFrames) running = false;
  // Until the first screen is up, frames follow one another unheld: the
  // frames before it (the loader's) show nothing, and a wait there only
  // makes the first screen later. A game whose first screen never shows a
  // picture is held from a few frames on all the same.
  ++presented;
  const bool held = renderer->ShownAnything() || presented > unheldFrames;
  if (held && !startedWhatCanWait) StartWhatCanWait();
  // Held to the display's rate: with vsync the present above already waited
  // and nothing is left to wait; without it the rest of the frame is slept.
  double period = FramePeriod();
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
  bool resting = options.atRest && SDL_GetTicks64() - lastInputMs > restAfterMs && options.atRest();
  if (running && held && resting) {
    // Nothing moves and nobody is at the controls: wait for the next input
    // (which ends the wait at once) or the next slow frame.
    SDL_WaitEventTimeout(nullptr, restingFrameMs);
  } else if (running && held && spent < period) {
    auto ms = static_cast<Uint32>((period - spent) * 1000.0);
    if (ms > 0) SDL_Delay(ms);
  }
  Uint64 now = SDL_GetPerformanceCounter();
  // The next frame's budget starts at this one's end, or at its planned end
  // when it was late by less than a frame, so the average stays on the rate.
  Uint64 planned = frameStart + static_cast<Uint64>(period * frequency);
  frameStart = now > planned && now - planned < static_cast<Uint64>(period * frequency) ? planned : now;
}

void Window::Close() {
  NoteWindowedPlacement();
  placement.fullscreen = coveringDisplay || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // Hidden at once: the player sees the game go the moment they ask.
  SDL_HideWindow(window);
  if (options.onClose) options.onClose(placement);
  world.SetRenderer(nullptr);
  renderer.reset();
  Device::Install(std::make_unique<QuietDevice>());
  onPauseOrQuit(true);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

}  // namespace

int RunWindow(World& world, const WindowOptions& options, const std::function<void(bool)>& onPauseOrQuit) {
  Window window(world, options, onPauseOrQuit);
  if (!window.Open()) return 1;
  window.Run();
  window.Close();
  return 0;
}

}  // namespace engine

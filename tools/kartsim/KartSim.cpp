// kartsim: default karts racing a generated track, headless; or, with --race, a whole race of
// racing cars on a race row's track.
//
//   kartsim [--track oval|eight|flat] [--karts N] [--seconds S] [--seed N]
//           [--throttle A] [--brake B] [--steer S]
//   kartsim --race ID [--seed N] [--seconds S] [--cars 101,102,...] [--autopilot]
//           [--all-finish] [--settings FILE] [--events] [--obstacles N] [--traffic N] [--stall N]
//           [--road FILE] [--start-finish FILE]
//   either with [--camera] [--size WxH] [--capture PATH] [--capture-at T1,T2,... PREFIX]
//   kartsim --help
//
// Prints one line per kart, "kart <n> position <x> <y> <z> velocity <x> <y> <z> speed <s>
// lap <t>", then "hash <hex>" of those lines. With --race: "car ..." per car after set-up,
// "finish ..." per finish report, "ranking ..." and "hash <hex>" (RaceHarness.h); --events adds
// the player's presentation calls, "event <raceTime> <kind> <detail>", before the hash. With
// --camera the race camera follows kart 1 (the player's car with --race) and a last line
// "camera <x> <y> <z> forward <x> <y> <z> fov <f> kart1 viewport <x> <y>" follows the hash;
// the camera draws nothing into the race, which comes out the same. Results go to
// stdout, the engine's console and problems to stderr; the exit status is 0 on success and 1
// on any failure, a usage error and a race that did not end in time included.
#include "race/sim/KartRace.h"
#include "race/sim/harness/RaceHarness.h"

#include "kart/car/CarSfx.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/KartWheel.h"
#include "kart/physics/TireMarkMaker.h"
#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/AESSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/audio/RecordingAudioDriver.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartBody.h"
#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <algorithm>

namespace {

// Parses the command line into option structs, then steps one of two simulations at the engine's
// fixed time step: a race harness when a race id is given, otherwise a plain field of karts. The
// loops stand in main so that captures and engine sound keep step with the frames. CameraRun and
// SoundRun hang beside the simulation and read the watched kart or car through pointers they do
// not own. When the loop is over, the report, the camera line and the rpm line go to stdout
// together, and the runtime is reset only after they have been read.
constexpr int kOk = 0;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage: kartsim [options]\n"
    "  --track oval|eight|flat  the generated oval (default), the figure-eight, or a flat plane\n"
    "  --karts N                karts on the grid, 1 to 10 (default 8)\n"
    "  --seconds S              game seconds to run, 0 to 3600 (default 60)\n"
    "  --seed N                 seed of the random generator (default 1)\n"
    "  --throttle A, --brake B, --steer S\n"
    "                           fixed inputs (0..1, 0..1, -1..1) in place of the road follower;\n"
    "                           a flat plane has no road and drives fixed inputs, full throttle\n"
    "                           unless given\n"
    "  --race ID                a whole race of racing cars on the race row's track (the player's\n"
    "                           car first in --cars); --seconds is then the time limit (default 300)\n"
    "  --cars A,B,...           the race's car ids, 1 to 8, the player's first\n"
    "                           (default 101,102,103,104,101,102,103,104)\n"
    "  --autopilot              with --race: the player's car drives by its AI goals too\n"
    "  --all-finish             with --race: the race stays in Racing until every car has\n"
    "                           crossed the line\n"
    "  --settings FILE          with --race: a JSON merge patch over the shipped GameSettings\n"
    "  --obstacles N            with --race: N obstacle boxes (0 to 64) across one lane on the\n"
    "                           straights, alternating lanes; each finish line counts the car's hits\n"
    "  --events                 with --race: also print the player's presentation calls\n"
    "                           (event <raceTime> <kind> <detail>: camera shakes, car sounds,\n"
    "                           wind trail, motion blur) before the hash, which leaves them out\n"
    "  --traffic N              with --race: N traffic cars spread along the road (0 to 200);\n"
    "                           each reset prints reset car <n> watchdog <kind> time <t>\n"
    "  --stall N                with --race: car N of --cars (1 the player's) holds accelerator\n"
    "                           0 and brake 1\n"
    "  --road FILE, --start-finish FILE\n"
    "                           with --race: track files in place of the race's generated ones\n"
    "  --camera                 the race camera on kart 1 (with --race, on the player's car);\n"
    "                           prints a camera line after the hash\n"
    "  --size WxH               the picture's size for captures (default 640x360)\n"
    "  --capture PATH           writes the last frame as a PNG (needs --camera and a display)\n"
    "  --capture-at T1,T2,... PREFIX\n"
    "                           writes the frame at each game time as PREFIX_<T>.png\n"
    "  --sound PATH             writes the run's mix (mono, 16-bit, 48 kHz WAV) and prints\n"
    "                           rpm <r> last: with --race the player's car sound, else kart 1 as\n"
    "                           car row --car ID through the car sound's rpm simulator and voice\n"
    "  --car ID                 the car row kart 1 sounds as without --race (default 101)\n"
    "  --help                   print this help\n"
    "Prints one line per kart: kart <n> position <x> <y> <z> velocity <x> <y> <z> speed <s> lap <t>\n"
    "(position and velocity as hex floats, the speed along the kart's forward axis and its best\n"
    "lap time in seconds, 0 before a whole lap), then a hash of those lines. The exit status is\n"
    "0 on success and 1 on any failure.\n";

// Gives back the failure status, so a caller can report and leave main in a single return.
int usageError(const std::string& message) {
    std::cerr << "kartsim: " << message << "\n" << "try 'kartsim --help'\n";
    return kFailed;
}

// The whole text must be a number: "1.5x" and an empty text are refused. from_chars also reads
// "inf" and "nan", which the range tests in main could not be trusted to stop (a NaN compares
// false with both bounds), hence the isfinite test.
std::optional<float> parseFloat(std::string_view text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Refuses leftovers ("3.0" stops at the dot) and values that do not fit Int. With an unsigned Int
// a minus sign is refused too, so a seed of -1 is an error and does not wrap around.
template <class Int>
std::optional<Int> parseInt(std::string_view text) {
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<int32_t>> parseCars(std::string_view text) {
    std::vector<int32_t> cars;
    size_t at = 0;
    // The <= lets the loop see the empty item after a trailing comma. "101," sets at to 4, equal
    // to the size, and the empty item is refused; "101" sets it to 4, past the size of 3, and the
    // loop ends. An empty text is refused the same way.
    while (at <= text.size()) {
        // With no comma left, find gives npos, which min turns into the end of the text.
        const size_t comma = std::min(text.find(',', at), text.size());
        const auto id = parseInt<int32_t>(text.substr(at, comma - at));
        if (!id || *id <= 0) return std::nullopt;
        cars.push_back(*id);
        at = comma + 1;
    }
    // Repeated ids are kept, since two cars of a race may share a car row; only the count is
    // limited.
    if (cars.empty() || cars.size() > 8) return std::nullopt;
    return cars;
}

std::optional<std::vector<std::pair<float, std::string>>> parseTimes(std::string_view text) {
    std::vector<std::pair<float, std::string>> times;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const auto t = parseFloat(item);
        if (!t || *t < 0.0f) return std::nullopt;
        // The text of each time is kept beside its value because it becomes part of the picture's
        // name: "5.0" gives PREFIX_5.0.png, not PREFIX_5.png.
        times.emplace_back(*t, std::string(item));
        at = comma + 1;
    }
    if (times.empty()) return std::nullopt;
    // CameraRun walks the list once from the front, so it must be in ascending order whatever
    // order the times were typed in. Equal times are ordered by their text and both stay.
    std::sort(times.begin(), times.end());
    return times;
}

// The effects of a default kart (no effect loader): exhaust, boost flames, the collision
// burst, and a smoke per wheel and a terrain smoke per driven wheel for its tyre-mark makers.
void addKartEffects(DrovaneKartPhysics::Kart* kart) {
    // One look name serves twice: as the name of the new object and as the name of its JSON file
    // in the Effect asset folder.
    auto effect = [](engine::Transform* parent, const char* look) {
        auto* ps = engine::GameObject::create(look, parent)->addComponent<engine::ParticleSystem>();
        ps->loadLook(engine::Resources::assetFolder() / "Effect" / (std::string(look) + ".json"));
        return ps;
    };
    auto* fx = kart->gameObject()->addComponent<KartEffects>();
    // Exhaust and boost hang from the rotator when the kart has one, so they turn with it; the
    // collision burst further down hangs from the kart's own transform.
    engine::Transform* body = kart->rotator ? kart->rotator : kart->transform();
    // One pass for each side, mirrored in x. Both emitters of a side share one spot and are turned
    // half round about y, so they point the opposite way from their parent.
    for (float x : {-0.3f, 0.3f}) {
        engine::ParticleSystem* exhaust = effect(body, "CarExhaustParticle");
        engine::ParticleSystem* boost = effect(body, "CarBoostParticle");
        for (engine::ParticleSystem* ps : {exhaust, boost}) {
            ps->transform()->setLocalPosition({x, 0.35f, -1.05f});
            ps->transform()->setLocalRotation(engine::eulerToQuaternion({0.0f, 180.0f, 0.0f}));
        }
        fx->exhaustParticles.emplace_back(exhaust);
        fx->boostParticles().particles.emplace_back(boost);
    }
    fx->collisionParticles = effect(kart->transform(), "CarCrushParticle");
    fx->setActiveExhaust(true);
    // The listener keeps a bare pointer to the effects component, which sits on the kart's own
    // game object.
    kart->collisionStayEvent.AddListener([fx](engine::Vector3 point, engine::Vector3 velocity) { fx->PlayCollisionParticles(point, velocity); });
    for (DrovaneKartPhysics::KartWheel* w : kart->wheels) {
        // The cast gives null both for a wheel without a maker and for a maker of another type;
        // such wheels get no smoke.
        auto* maker = dynamic_cast<DrovaneKartPhysics::TireMarkMaker*>(w->tireMarkMaker);
        if (!maker) continue;
        maker->smokeParticle = effect(w->transform(), "CarWheelSmokeParticle");
        if (w->driven) maker->terrainParticle = effect(w->transform(), "CarWheelSmokeTerrainParticle");
        // Called once the maker has its particles, so it starts racing with them in place.
        maker->beginRacing(kart);
    }
}

// --sound: the run's mix, in step with it, and the engine's last rpm.
struct SoundRun {
    // Empty means no sound was asked for; main tests it before it calls start and finish.
    std::string path;
    int32_t carId = 101;
    // Not owned: the audio system holds the driver. The pointer is good only while that driver
    // stays installed, so finish is called before the runtime is reset.
    engine::RecordingAudioDriver* recorder = nullptr;
    engine::EngineSoundSynth* synth = nullptr;  // without --race: kart 1's engine
    // Used only without --race; a racing car brings its own sound, and main reads the rpm from
    // there.
    CarSfxRpmSimulator sim;

    void start() {
        auto driver = std::make_unique<engine::RecordingAudioDriver>();
        // Taken before the move, which leaves the local pointer null.
        recorder = driver.get();
        engine::AudioSystem::instance().setDriver(std::move(driver));
    }
    // Kart 1 as the car row's car: its type's gear points and its engine voice.
    bool startKart(std::string& error) {
        GameTableHelper& tables = *GameTableHelper::instance();
        // The tables are loaded only if the car table is not there yet, with the key pair from the
        // cipher settings.
        if (!tables.hasTable(eTable::Car)) tables.initialize(AESSettings::instance().table);
        const CarTable* cars = tables.hasTable(eTable::Car) ? tables.getTable<CarTable>(eTable::Car) : nullptr;
        // The row is asked for only after existRow has confirmed the id, so a missing table and an
        // unknown id both end as a null row and the same error.
        const CarRow* row = cars && cars->existRow(carId) ? cars->getRow<CarRow>(carId) : nullptr;
        if (!row) {
            error = "car " + std::to_string(carId) + " has no car row";
            return false;
        }
        const engine::EngineVoice* voice = engineVoiceFor(row->engineSfxId());
        if (!voice) {
            error = "car " + std::to_string(carId) + ": engine sound " + std::to_string(row->engineSfxId()) + " does not load";
            return false;
        }
        // Pitch, volume and the rpm range come from the race settings of the racing car, not from
        // the car row, which gives only the voice and the car type.
        const auto& settings = GameSettings::instance().race().racingCar;
        synth = engine::GameObject::create("EngineSound")->addComponent<engine::EngineSoundSynth>();
        synth->setVoice(*voice);
        synth->setPitchMultiplier(settings.engineSfx.pitchMultiplier);
        synth->setMasterVolume(settings.engineSfx.masterVolume);
        synth->setRpmLimit(settings.maxRpm);
        // The curve goes in before initialize, and the first rpm is read after it, so the synth
        // starts at the simulator's opening value.
        sim.m_rpmCurve = CarSfxRpmSimulator::defaultCurve(settings.idleRpm, settings.maxRpm);
        sim.initialize(static_cast<int32_t>(row->carType()));
        synth->setRpm(sim.rpm());
        return true;
    }
    void step(const DrovaneKartPhysics::Kart& kart) {
        // The plain run calls this on each frame, with or without --sound; without it there is no
        // synth and nothing to do.
        if (!synth) return;
        sim.update(kart.getSpeed(), kart.maxSpeed);
        synth->setRpm(sim.rpm());
    }
    // Writes the file and gives the "rpm" line; false when the file could not be written.
    bool finish(float rpm, std::string& line) {
        char text[64];
        std::snprintf(text, sizeof(text), "rpm %.1f\n", static_cast<double>(rpm));
        // The line is filled in before the write is tried, so the rpm is printed even when the
        // file fails.
        line = text;
        return recorder && recorder->writeWav(path);
    }
};

// What --camera, --size and the captures ask for.
struct CameraOptions {
    bool camera = false;
    int32_t width = 640;
    int32_t height = 360;
    std::string capturePath;
    std::vector<std::pair<float, std::string>> captureAt;
    std::string capturePrefix;
    // Tells main whether an OpenGL context is needed. The camera alone needs none, so its line can
    // be printed on a machine without a display.
    bool wantsPictures() const { return !capturePath.empty() || !captureAt.empty(); }
};

// The camera's run: the captures due at each frame and the camera line at the end.
class CameraRun {
public:
    explicit CameraRun(const CameraOptions& options) : m_options(options) {}

    // Until this is called, line gives an empty text. Neither pointer is owned, so both must stay
    // alive until the last call of line.
    void watch(GameKartCamera* camera, DrovaneKartPhysics::Kart* kart) {
        m_camera = camera;
        m_kart = kart;
    }
    // After each frame: the captures whose time has come. False when one could not be written.
    bool afterFrame(float time) {
        bool ok = true;
        // The tolerance accepts a frame whose float time falls just short of the one asked for:
        // 1.99996 counts as 2. It is a loop because one frame can serve several times, such as "5"
        // and "5.0", and each gets its own file.
        while (m_next < m_options.captureAt.size() && time + 1e-4f >= m_options.captureAt[m_next].first) {
            // The capture stands left of the &&, so an earlier failure does not keep the later
            // pictures from being tried.
            ok = capture(m_options.capturePrefix + "_" + m_options.captureAt[m_next].second + ".png") && ok;
            ++m_next;
        }
        return ok;
    }
    bool finish() {
        // m_next still marks the first time not served, so what is left of the list are the times
        // the run never reached. Each is named on stderr.
        for (size_t i = m_next; i < m_options.captureAt.size(); ++i) {
            std::cerr << "kartsim: the run ended before " << m_options.captureAt[i].second << " s: no picture\n";
        }
        // The last-frame picture is taken here, after the loop, so it shows the state the report
        // describes.
        if (m_options.capturePath.empty()) return true;
        return capture(m_options.capturePath);
    }
    std::string line() const {
        // An empty text lets main append the result to the report whether or not a camera runs.
        if (!m_camera || !m_kart) return "";
        const engine::Transform* t = m_camera->transform();
        const engine::Vector3 p = t->position();
        const engine::Vector3 f = t->forward();
        const engine::Camera* cam = m_camera->cam;
        // A point 0.5 above the rotator's origin, in the rotator's own space, is projected to show
        // where the kart sits in the picture. Without a camera component the viewport and the
        // field of view are printed as 0.
        const engine::Vector3 body = m_kart->rotator->transformPoint(engine::Vector3(0.0f, 0.5f, 0.0f));
        const engine::Vector3 v = cam ? cam->worldToViewportPoint(body) : engine::Vector3(0.0f);
        char text[320];
        std::snprintf(text, sizeof(text), "camera %.4f %.4f %.4f forward %.4f %.4f %.4f fov %.3f kart1 viewport %.4f %.4f\n",
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(f.x),
                      static_cast<double>(f.y), static_cast<double>(f.z), static_cast<double>(cam ? cam->fieldOfView : 0.0f),
                      static_cast<double>(v.x), static_cast<double>(v.y));
        return text;
    }

private:
    static bool capture(const std::string& path) {
        if (engine::ScreenCapture::captureScreenshot(std::filesystem::path(path))) return true;
        std::cerr << "kartsim: could not write " << path << "\n";
        return false;
    }

    // A reference, not a copy: the options must outlive this object, which is why main declares
    // them first.
    const CameraOptions& m_options;
    GameKartCamera* m_camera = nullptr;
    DrovaneKartPhysics::Kart* m_kart = nullptr;
    // Index of the first capture time not yet served; it only moves forward.
    size_t m_next = 0;
};

}  // namespace

// Reads all options before acting on them, then checks how they combine, prepares the runtime and
// runs one of the two simulations. Each of the two paths prints its own report and resets the
// runtime before it returns.
int main(int argc, char** argv) {
    KartRaceOptions options;
    RaceHarnessOptions raceOptions;
    bool raceOnly = false;  // an option that only a race takes
    std::optional<int32_t> raceId;
    // Kept apart from seconds because the default depends on the mode, and --race may follow
    // --seconds on the command line. When no time is given, the race falls back to 300 and the
    // plain run keeps 60.
    std::optional<float> givenSeconds;
    float seconds = 60.0f;
    CameraOptions cameraOptions;
    SoundRun soundRun;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kOk;
        }
        if (arg == "--camera") {
            cameraOptions.camera = true;
            continue;
        }
        if (arg == "--capture-at") {
            // The times stand at i + 1 and the prefix at i + 2, so both must lie below argc.
            // Skipping two here, plus the loop's own step, lands on the next option.
            if (i + 2 >= argc) return usageError("--capture-at needs times and a prefix");
            const auto times = parseTimes(argv[i + 1]);
            if (!times) return usageError("bad times '" + std::string(argv[i + 1]) + "' for --capture-at (game seconds, comma separated)");
            cameraOptions.captureAt = *times;
            cameraOptions.capturePrefix = argv[i + 2];
            if (cameraOptions.capturePrefix.empty()) return usageError("--capture-at needs a prefix");
            i += 2;
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (arg.rfind("--", 0) != 0) return usageError("unexpected argument '" + std::string(arg) + "'");
        if (arg == "--autopilot") {
            raceOptions.autopilot = true;
            continue;
        }
        if (arg == "--all-finish") {
            raceOptions.allFinish = true;
            continue;
        }
        if (arg == "--events") {
            raceOptions.events = true;
            continue;
        }
        // From here on each option takes a value. A new switch without one has to be handled above
        // this line, or it would swallow the next argument.
        if (i + 1 >= argc) return usageError(std::string(arg) + " needs a value");
        // The value is taken whatever it looks like, so "--steer -0.5" works although it starts
        // with a dash.
        const std::string_view value = argv[++i];
        const std::string bad = "bad value '" + std::string(value) + "' for " + std::string(arg);
        if (arg == "--track") {
            if (value != "oval" && value != "eight" && value != "flat") return usageError("unknown track '" + std::string(value) + "' (oval, eight or flat)");
            options.track = std::string(value);
        } else if (arg == "--karts") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n < 1 || *n > KartRace::kMaxKarts) return usageError(bad + " (1 to 10)");
            options.karts = *n;
        } else if (arg == "--seconds") {
            const auto s = parseFloat(value);
            if (!s || *s < 0.0f || *s > 3600.0f) return usageError(bad + " (0 to 3600)");
            seconds = *s;
            givenSeconds = *s;
        } else if (arg == "--size") {
            // Split at the first x: 640x360 gives 640 and 360. Without an x both halves are empty
            // and refused, and in 640x360x2 the second half "360x2" is not a whole number.
            const size_t x = value.find('x');
            const auto w = x == std::string_view::npos ? std::nullopt : parseInt<int32_t>(value.substr(0, x));
            const auto h = x == std::string_view::npos ? std::nullopt : parseInt<int32_t>(value.substr(x + 1));
            if (!w || !h || *w < 16 || *h < 16 || *w > 4096 || *h > 4096) return usageError(bad + " (WxH, 16 to 4096 each)");
            cameraOptions.width = *w;
            cameraOptions.height = *h;
        } else if (arg == "--capture") {
            if (value.empty()) return usageError(bad);
            cameraOptions.capturePath = std::string(value);
        } else if (arg == "--race") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n <= 0) return usageError(bad + " (a race id above 0)");
            raceId = *n;
        } else if (arg == "--obstacles") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n < 0 || *n > 64) return usageError(bad + " (0 to 64)");
            raceOptions.obstacles = *n;
        } else if (arg == "--cars") {
            const auto cars = parseCars(value);
            if (!cars) return usageError(bad + " (1 to 8 car ids above 0, comma separated)");
            raceOptions.cars = *cars;
        } else if (arg == "--settings") {
            // The file is read during parsing, so a bad path ends the program before anything is
            // built. The harness gets the text, not the path.
            std::ifstream file{std::string(value)};
            std::ostringstream text;
            if (!file || !(text << file.rdbuf())) return usageError("cannot read the settings file '" + std::string(value) + "'");
            raceOptions.settingsPatch = text.str();
            if (raceOptions.settingsPatch.empty()) return usageError("the settings file '" + std::string(value) + "' is empty");
        } else if (arg == "--traffic" || arg == "--stall") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n < 0 || *n > 200) return usageError(bad + " (0 to 200)");
            (arg == "--traffic" ? raceOptions.traffic : raceOptions.stall) = *n;
            // Set even for a value of 0, so --traffic 0 without --race is still an error.
            // --obstacles has no such mark and is refused without a race only when its number is
            // above 0.
            raceOnly = true;
        } else if (arg == "--road" || arg == "--start-finish") {
            std::ifstream file{std::string(value)};
            std::ostringstream text;
            if (!file || !(text << file.rdbuf()) || text.str().empty()) {
                return usageError("cannot read the track file '" + std::string(value) + "'");
            }
            (arg == "--road" ? raceOptions.roadText : raceOptions.startFinishText) = text.str();
            raceOnly = true;
        } else if (arg == "--seed") {
            const auto n = parseInt<uint64_t>(value);
            if (!n) return usageError(bad);
            options.seed = *n;
        } else if (arg == "--throttle" || arg == "--brake") {
            const auto a = parseFloat(value);
            if (!a || *a < 0.0f || *a > 1.0f) return usageError(bad + " (0 to 1)");
            (arg == "--throttle" ? options.throttle : options.brake) = *a;
        } else if (arg == "--sound") {
            if (value.empty()) return usageError(bad);
            soundRun.path = std::string(value);
        } else if (arg == "--car") {
            const auto n = parseInt<int32_t>(value);
            if (!n || *n <= 0) return usageError(bad + " (a car id above 0)");
            soundRun.carId = *n;
        } else if (arg == "--steer") {
            const auto s = parseFloat(value);
            if (!s || *s < -1.0f || *s > 1.0f) return usageError(bad + " (-1 to 1)");
            options.steer = *s;
        } else {
            return usageError("unknown option '" + std::string(arg) + "'");
        }
    }

    // The report alone goes to stdout.
    engine::Log::setSink([](engine::LogType type, std::string_view text) {
        std::cerr << engine::logTypeName(type) << ": " << text << "\n";
    });
    // The combinations are checked after the loop because options may come in any order: --capture
    // before --camera is as good as after it.
    if (cameraOptions.wantsPictures() && !cameraOptions.camera) return usageError("--capture and --capture-at need --camera");
    // Comes before the screen size, the render driver and the simulation are set up, so they go
    // into a fresh runtime.
    engine::Runtime::instance().reset();
    if (raceOptions.events && !raceId) return usageError("--events needs --race");
    if (raceOptions.obstacles > 0 && !raceId) return usageError("--obstacles needs --race");
    if (raceOnly && !raceId) return usageError("--traffic, --stall, --road and --start-finish need --race");
    if (cameraOptions.camera) engine::Screen::setSize(cameraOptions.width, cameraOptions.height);
    // A context is opened only when a picture will be written; failing to get one then ends the
    // run before the simulation starts.
    if (cameraOptions.wantsPictures()) {
        std::string why;
        auto gl = engine::GlRenderDriver::open({.width = cameraOptions.width, .height = cameraOptions.height, .title = "kartsim"}, &why);
        if (!gl) {
            std::cerr << "kartsim: no OpenGL context for the captures: " << why << "\n";
            return kFailed;
        }
        engine::RenderSystem::instance().setDriver(std::move(gl));
        engine::Screen::setSize(cameraOptions.width, cameraOptions.height);
    }
    CameraRun cameraRun(cameraOptions);
    bool captured = true;
    const float dt = engine::Time::fixedDeltaTime();
    if (raceId) {
        raceOptions.raceId = *raceId;
        // The seed is parsed into the plain run's options and copied here, so --seed serves both
        // modes.
        raceOptions.seed = options.seed;
        raceOptions.camera = cameraOptions.camera;
        RaceHarness harness;
        std::string error;
        if (!harness.build(raceOptions, error)) {
            std::cerr << "kartsim: " << error << "\n";
            return kFailed;
        }
        // The harness gives a null camera when none was asked for. cameraRun then watches nothing
        // and adds no line to the report.
        if (GameKartCamera* camera = harness.camera()) cameraRun.watch(camera, harness.player()->kart());
        // Only the recorder is set up here. startKart is left out because the player's car has its
        // own engine sound.
        if (!soundRun.path.empty()) soundRun.start();
        // RaceHarness::run, with the captures after each frame.
        const auto n = static_cast<int64_t>(std::llround(static_cast<double>(givenSeconds.value_or(300.0f)) / dt));
        for (int64_t i = 0; i < n && !harness.isDone(); ++i) {
            harness.step();
            // The time is worked out from the frame count on each pass, not summed up, so rounding
            // errors do not pile up over a long run. afterFrame stands first so that it still runs
            // after a failed capture.
            captured = cameraRun.afterFrame(static_cast<float>(harness.frames()) * dt) && captured;
        }
        const bool done = harness.isDone();
        captured = cameraRun.finish() && captured;
        std::string rpmLine;
        bool sounded = true;
        if (!soundRun.path.empty()) {
            // A player without a car sound, or a sound without an engine, is reported as rpm 0.
            const CarSfx* sound = harness.player() ? harness.player()->carSfx() : nullptr;
            const float rpm = sound && sound->engine() ? sound->engine()->rpm() : 0.0f;
            sounded = soundRun.finish(rpm, rpmLine);
        }
        std::cout << harness.report() << cameraRun.line() << rpmLine;
        // Flushing here makes a failed write show in the stream's state, which the exit status
        // below takes into account.
        std::cout.flush();
        // The report has already been printed at this point; running out of time changes the exit
        // status, not the output.
        if (!done) std::cerr << "kartsim: the race did not end within the time limit\n";
        // The race's objects and routines go before the harness does.
        engine::Runtime::instance().reset();
        return done && captured && sounded && std::cout ? kOk : kFailed;
    }
    KartRace race;
    std::string error;
    if (!race.build(options, error)) {
        std::cerr << "kartsim: " << error << "\n";
        return kFailed;
    }
    GameKartCamera* camera = nullptr;
    // There is a first kart to take because --karts accepts nothing below 1.
    DrovaneKartPhysics::Kart* first = race.karts().front();
    if (cameraOptions.camera) {
        // Bodies and effects are added only for the camera; without it the karts run bare. The
        // colour follows the kart's place in the list.
        for (size_t k = 0; k < race.karts().size(); ++k) {
            DrovaneKartPhysics::KartBody::build(race.karts()[k]->gameObject(), DrovaneKartPhysics::KartBody::colorOfKart(static_cast<int32_t>(k)));
        }
        // Seeded before the effects and the camera rig are made, so whatever they draw from it
        // starts at the same point on each run with the same seed.
        PresentationRandom::seed(options.seed);
        for (DrovaneKartPhysics::Kart* kart : race.karts()) addKartEffects(kart);
        camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
        // The camera is given its kart first and is then taken through count-down and race start
        // at once, so it is already in its racing state at the first step.
        camera->Initialize(first);
        camera->setCountDownData();
        camera->beginRacing();
        cameraRun.watch(camera, first);
    }
    if (!soundRun.path.empty()) {
        // The recorder is installed before startKart creates the synth. An unknown car id or a
        // voice that does not load ends the run here, before the first step.
        soundRun.start();
        if (!soundRun.startKart(error)) {
            std::cerr << "kartsim: " << error << "\n";
            return kFailed;
        }
    }
    // Rounded as in the race above. With 0 seconds the loop does not run, and the report shows the
    // karts as they were built.
    const auto n = static_cast<int64_t>(std::llround(static_cast<double>(seconds) / dt));
    // The boost state last given to the camera, so the camera is told only about changes. For a
    // reserve of 0, 1.5, 0.7, 0 over four frames it is called twice: on at the second, off at the
    // fourth.
    bool boosting = false;
    for (int64_t i = 0; i < n; ++i) {
        // The boost's view follows kart 1's boost.
        if (camera && (first->boostReserve > 0.0f) != boosting) {
            boosting = !boosting;
            camera->setBoosterEffect(boosting, nullptr);
        }
        // Runs before the race step, so the rpm follows the speed the kart had at the end of the
        // frame before.
        soundRun.step(*first);
        race.step();
        captured = cameraRun.afterFrame(static_cast<float>(race.steps()) * dt) && captured;
    }
    captured = cameraRun.finish() && captured;
    std::string rpmLine;
    // Without --sound the first test already gives true and the rpm line stays empty, so the
    // output and the exit status are unaffected.
    const bool sounded = soundRun.path.empty() || soundRun.finish(soundRun.synth ? soundRun.synth->rpm() : 0.0f, rpmLine);
    std::cout << race.report() << cameraRun.line() << rpmLine;
    std::cout.flush();
    // Must stay after the report, the camera line and the rpm, which all read objects of the
    // runtime; the pointers to the camera and the first kart are not to be used after it.
    engine::Runtime::instance().reset();
    return captured && sounded && std::cout ? kOk : kFailed;
}

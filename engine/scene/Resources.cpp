/*
 * Turns resource paths into assets by asking a list of typed loaders in the order they were added.
 * Direct and queued loads meet in loadWith, which checks the path and stops at the first loader
 * that gives an asset. Queued work waits in one shared state until poll, a hook in the input
 * phase, runs it on a later frame and so sets off the completion callbacks. That state is built on
 * first use, together with the two built-in loaders and the hooks.
 */
#include "engine/scene/Resources.h"

#include "engine/storage/AppFolders.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scene/Templates.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kPollOrder = -100;

// A request the engine finishes.
class LoadRequest final : public ResourceRequest {
public:
    LoadRequest(std::string path, std::optional<std::type_index> type, bool skip)
        : path(std::move(path)), type(type), skip(skip) {}

    void finish(std::shared_ptr<Asset> asset) {
        m_asset = std::move(asset);
        complete();
    }

    const std::string path;
    const std::optional<std::type_index> type;
    const bool skip;  // refused or empty: ends with no asset
};

class PlainOperation final : public AsyncOperation {
public:
    using AsyncOperation::complete;
};

struct LoaderEntry {
    int32_t id;
    std::type_index type;
    Resources::Loader fn;
};

// The entry owns its operation, so the work finishes even when the caller has dropped the handle.
// `finish` has to complete `op`; poll only decides when it runs.
struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::function<void()> finish;
};

struct ResourceState {
    std::vector<LoaderEntry> loaders;
    std::vector<Pending> pending;
    fs::path root;
    int32_t nextLoaderId = 1;
    int32_t hookId = 0;
};

void poll();

void installHook(ResourceState& s) { s.hookId = Runtime::instance().addPhaseHook(FramePhase::Input, poll, kPollOrder); }

ResourceState& state() {
    static ResourceState s;
    static bool initialised = false;
    if (!initialised) {
        // Set before the rest of the setup, so a call back into state() from there gets the object
        // instead of running the setup twice.
        initialised = true;
        s.loaders.push_back({s.nextLoaderId++, typeid(ObjectTemplate), [](const std::string& p) -> std::shared_ptr<Asset> {
                                 return Templates::find(p);
                             }});
        s.loaders.push_back({s.nextLoaderId++, typeid(TextAsset), [](const std::string& p) -> std::shared_ptr<Asset> {
                                 return Resources::loadTextAsset(p);
                             }});
        installHook(s);
        // Runtime::reset() drops every phase hook: put ours back, and forget the test's state.
        Runtime::instance().addResetHook([] {
            // The loaders and nextLoaderId are left as they are, so ids handed out before a reset
            // still work with removeLoader.
            ResourceState& st = state();
            st.pending.clear();
            st.root.clear();
            installHook(st);
        });
    }
    return s;
}

// The hook is in place before the first frame, so that it is never added during a walk of
// the frame's hooks.
[[maybe_unused]] const bool kHookInstalled = (state(), true);

void poll() {
    ResourceState& s = state();
    if (s.pending.empty()) return;
    const int32_t frame = Time::frameCount();
    // Taken out of the state first: a callback that starts another load appends to the now empty
    // s.pending, not to the vector being walked.
    std::vector<Pending> batch;
    batch.swap(s.pending);
    std::vector<Pending> later;
    for (Pending& p : batch) {
        // Never in the frame that started it.
        if (p.op->startFrame() >= frame) {
            // A request started in frame 7 is kept here if poll runs again in frame 7, and
            // finished by the poll of frame 8.
            later.push_back(std::move(p));
            continue;
        }
        p.finish();
    }
    // Operations started by the callbacks above wait behind the ones still pending.
    later.insert(later.end(), std::make_move_iterator(s.pending.begin()), std::make_move_iterator(s.pending.end()));
    s.pending = std::move(later);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

void reportRefused(std::string_view path) {
    Log::error("Resources: refused the path \"" + std::string(path) +
               "\": asset paths are relative to the asset folder, use '/' and have no \"..\" part");
}

// "UI/Prefab/Panel" gives "Panel"; a path without a slash is its own name, and one ending in a
// slash gives an empty name.
std::string lastPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- assets ----

Asset::Asset(std::string path) : m_path(std::move(path)), m_name(lastPart(m_path)) {}
Asset::~Asset() = default;

TextAsset::TextAsset(std::string path, std::string content) : Asset(std::move(path)), m_content(std::move(content)) {}

void ResourceRequest::setCompleted(std::function<void(ResourceRequest&)> callback) {
    if (!callback) {
        // An empty callback is passed on as none. Wrapped in the lambda below it would count as
        // set, and completion would call an empty function.
        AsyncOperation::setCompleted(nullptr);
        return;
    }
    AsyncOperation::setCompleted([callback = std::move(callback)](AsyncOperation& op) {
        // The cast holds because the operation handed over is the very object this callback was
        // set on, a ResourceRequest.
        callback(static_cast<ResourceRequest&>(op));
    });
}

// ---- the asset folder and paths ----

fs::path Resources::assetFolder() {
    ResourceState& s = state();
    if (!s.root.empty()) return s.root / "assets";
    return AppFolders::assetFolder();
}

void Resources::setRootFolder(fs::path root) { state().root = std::move(root); }

bool Resources::isValidPath(std::string_view path) {
    if (path.empty()) return false;
    if (isSeparator(path.front())) return false;
    // "C:" and the like: a drive on another system.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return false;
    }
    size_t start = 0;
    // Runs one step past the last character so that the final part is checked too. In "a/../b" the
    // slash at index 4 closes the part that starts at 2, which is ".." and refuses the path;
    // "a..b" passes, since only whole parts are compared.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size()) {
            const char c = path[i];
            if (c == '\\' || c == '\0') return false;
            if (c != '/') continue;
        }
        if (path.substr(start, i - start) == "..") return false;
        start = i + 1;
    }
    return true;
}

fs::path Resources::findFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    const fs::path folder = assetFolder();
    std::error_code ec;
    for (std::string_view ext : extensions) {
        std::string name(path);
        // The extension is appended, never swapped in: "Data/v1.2" with ".json" looks for
        // "Data/v1.2.json".
        name.append(ext);
        fs::path candidate = folder / name;
        // With the error code a failed file check does not throw; it counts as not found and the
        // next extension is tried.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::shared_ptr<TextAsset> Resources::loadTextAsset(const std::string& path) {
    const fs::path file = findFile(path, {".json", ".txt", ".bytes", ".tsv", ""});
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open also leaves the content empty, so is_open() tells it from a truly
    // empty file, which gives an asset with no text.
    if (in.bad() || !in.is_open()) {
        Log::error("Resources: could not read \"" + file.string() + "\"");
        return nullptr;
    }
    return std::make_shared<TextAsset>(path, std::move(content));
}

// ---- loads ----

std::shared_ptr<Asset> Resources::load(std::string_view path) { return loadWith(path, std::nullopt); }

std::shared_ptr<Asset> Resources::loadWith(std::string_view path, std::optional<std::type_index> type) {
    // An empty path gives none without an error, unlike a refused one.
    if (path.empty()) return nullptr;
    if (!isValidPath(path)) {
        reportRefused(path);
        return nullptr;
    }
    const std::string p(path);
    ResourceState& s = state();
    // By index and with a copy: a loader may add or remove loaders.
    for (size_t i = 0; i < s.loaders.size(); ++i) {
        // Types must match exactly: a loader added for a base class is not asked when a derived
        // type is wanted.
        if (type && s.loaders[i].type != *type) continue;
        Loader fn = s.loaders[i].fn;
        if (!fn) continue;
        if (std::shared_ptr<Asset> a = fn(p)) return a;
    }
    return nullptr;
}

std::shared_ptr<ResourceRequest> Resources::loadAsync(std::string_view path) { return loadAsyncOfType(path, std::nullopt); }

std::shared_ptr<ResourceRequest> Resources::loadAsyncOfType(std::string_view path, std::optional<std::type_index> type) {
    // A refused path is reported now, where the caller can see where it came from.
    const bool refused = !path.empty() && !isValidPath(path);
    if (refused) reportRefused(path);
    // The request records that its path was refused, so that finishing it does not go through
    // loadWith and report the same path a second time.
    auto request = std::make_shared<LoadRequest>(std::string(path), type, refused || path.empty());
    ResourceState& s = state();
    // The loaders run inside poll, so a slow one holds up that frame. Both the entry and its
    // lambda hold the request, and let go of it when poll drops the entry.
    s.pending.push_back({request, [request] {
                             std::shared_ptr<Asset> asset;
                             if (!request->skip) asset = loadWith(request->path, request->type);
                             request->finish(std::move(asset));
                         }});
    return request;
}

std::shared_ptr<AsyncOperation> Resources::unloadUnusedAssets() {
    auto op = std::make_shared<PlainOperation>();
    // The entry's `op` already keeps the operation alive while `finish` runs, so the lambda needs
    // no owning handle of its own.
    std::weak_ptr<PlainOperation> weak = op;
    state().pending.push_back({op, [weak] {
                                   if (auto o = weak.lock()) o->complete();
                               }});
    return op;
}

int32_t Resources::addLoader(std::type_index type, Loader loader) {
    ResourceState& s = state();
    const int32_t id = s.nextLoaderId++;
    s.loaders.push_back({id, type, std::move(loader)});
    return id;
}

void Resources::removeLoader(int32_t id) {
    auto& list = state().loaders;
    // Ids are not handed out again, so removing an unknown or already removed id does nothing.
    std::erase_if(list, [id](const LoaderEntry& e) { return e.id == id; });
}

}  // namespace engine

/*
 * Runs HTTP GETs as libcurl easy handles under one multi handle, which pump() moves on once a
 * frame. get() files each request in a map under a fresh id; a refused one goes in as already
 * done, so successes and failures alike are called back from the last loop of pump(). The id ties
 * the parts together: the easy handle carries it as its private pointer, and the HttpRequest uses
 * it to cancel or ask. The state has no lock and belongs to the main thread.
 */
#include "engine/platform/services/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <utility>

namespace engine {

namespace {

// Lets an HttpRequest that outlives the static client at exit leave it alone.
bool s_clientAlive = false;

struct Transfer {
    CURL* easy = nullptr;  // none for a request refused before connecting
    HttpClient::Callback callback;
    HttpResponse response;
    size_t cap = 0;
    bool done = false;
    // libcurl writes here during the transfer, so a Transfer must not move in memory; the map
    // holds it by pointer for that reason.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Called by libcurl from within pump(). Taking fewer bytes than offered aborts the transfer, and
// overCap tells pump() why. With a cap of 10 and 8 bytes held, a chunk of 2 is taken and a chunk
// of 3 is refused whole.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (transfer->response.body.size() + n > transfer->cap) {
        transfer->response.overCap = true;
        return 0;  // stops the transfer with a write error
    }
    transfer->response.body.insert(transfer->response.body.end(), data, data + n);
    return n;
}

std::string capText(size_t cap) { return "the body is larger than " + std::to_string(cap) + " bytes"; }

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Starts at 1 because an HttpRequest uses 0 for "holds nothing".
    uint64_t nextId = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    bool hooked = false;
    bool resetHookAdded = false;
};

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_impl->multi = curl_multi_init();
    s_clientAlive = true;
}

HttpClient::~HttpClient() {
    // Cleared first: a callback dropped by cancelAll() may own an HttpRequest, whose destructor
    // then does not come back into this map.
    s_clientAlive = false;
    cancelAll();
    if (m_impl->multi) curl_multi_cleanup(m_impl->multi);
}

bool HttpClient::isAllowedUrl(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// The reset hook is added once for the client's life. It clears `hooked`, so the first get() after
// a reset adds the frame hook again.
void HttpClient::ensureHooked() {
    Runtime& runtime = Runtime::instance();
    if (!m_impl->resetHookAdded) {
        m_impl->resetHookAdded = true;
        runtime.addResetHook([this] {
            cancelAll();
            m_impl->hooked = false;
        });
    }
    if (m_impl->hooked) return;
    m_impl->hooked = true;
    // Right after the main thread's queue.
    runtime.addPhaseHook(FramePhase::Input, [this] { pump(); }, std::numeric_limits<int32_t>::min() + 1);
}

HttpRequest HttpClient::get(const std::string& url, const HttpOptions& options, Callback callback) {
    ensureHooked();
    const uint64_t id = m_impl->nextId++;
    auto transfer = std::make_unique<Transfer>();
    transfer->callback = std::move(callback);
    transfer->cap = options.maxBodyBytes;
    if (!isAllowedUrl(url)) {
        transfer->response.error = "only http and https are fetched: " + url;
        transfer->done = true;
        m_impl->transfers.emplace(id, std::move(transfer));
        return HttpRequest(id);
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        transfer->response.error = "the transfer could not be set up";
        transfer->done = true;
        m_impl->transfers.emplace(id, std::move(transfer));
        return HttpRequest(id);
    }
    Transfer* t = transfer.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl reads -1 as unlimited redirects, so negative counts become 0.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    // Zero would mean libcurl's own default here and no limit at all for the total time below, so
    // both are at least 1 ms.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, options.connectTimeoutMs)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, options.totalTimeoutMs)));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    t->easy = easy;
    // A handle the multi did not take is freed at once, and the null `easy` keeps cancel() from
    // freeing it again. The entry still goes into the map so that the failure is called back.
    if (curl_multi_add_handle(m_impl->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        t->response.error = "the transfer could not be started";
        t->done = true;
    }
    m_impl->transfers.emplace(id, std::move(transfer));
    return HttpRequest(id);
}

void HttpClient::pump() {
    if (m_impl->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(m_impl->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_impl->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
        auto it = m_impl->transfers.find(id);
        if (it == m_impl->transfers.end()) continue;
        Transfer& t = *it->second;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = static_cast<int32_t>(status);
        // Read before the handle is removed, because removing it invalidates `msg`.
        const CURLcode code = msg->data.result;
        if (code == CURLE_OK) {
            if (status >= 400) {
                t.response.error = "HTTP status " + std::to_string(status);
            } else {
                t.response.success = true;
            }
        } else if (t.response.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            // An announced size over the cap and a stop in writeBody end with different curl
            // codes; both get the same flag and text.
            t.response.overCap = true;
            t.response.error = capText(t.cap);
        } else {
            t.response.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
        }
        // A failed answer keeps its status but not its body, so neither a 404 page nor half a
        // download reaches the callback.
        if (!t.response.success) t.response.body.clear();
        curl_multi_remove_handle(m_impl->multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        t.done = true;
    }
    // Call back outside the walk: a callback may start or cancel transfers.
    std::vector<uint64_t> finished;
    for (const auto& [id, t] : m_impl->transfers) {
        if (t->done) finished.push_back(id);
    }
    for (const uint64_t id : finished) {
        auto it = m_impl->transfers.find(id);
        if (it == m_impl->transfers.end()) continue;  // cancelled by an earlier callback
        // Out of the map before the call: inside the callback isPending() is already false, and
        // cancelling the same request finds nothing.
        std::unique_ptr<Transfer> t = std::move(it->second);
        m_impl->transfers.erase(it);
        if (t->callback) detail::guarded([&] { t->callback(t->response); });
    }
}

size_t HttpClient::activeCount() const { return m_impl->transfers.size(); }

void HttpClient::cancel(uint64_t id) {
    auto it = m_impl->transfers.find(id);
    if (it == m_impl->transfers.end()) return;
    // A transfer that was refused or has finished has no handle left. A live one must leave the
    // multi before it is cleaned up.
    if (CURL* easy = it->second->easy) {
        curl_multi_remove_handle(m_impl->multi, easy);
        curl_easy_cleanup(easy);
    }
    m_impl->transfers.erase(it);
}

bool HttpClient::isPending(uint64_t id) const { return m_impl->transfers.count(id) != 0; }

void HttpClient::cancelAll() {
    while (!m_impl->transfers.empty()) cancel(m_impl->transfers.begin()->first);
}

HttpRequest::~HttpRequest() { cancel(); }

HttpRequest::HttpRequest(HttpRequest&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

// The transfer held so far is cancelled before the other's id is taken over; the source is left
// with 0, so its destructor cancels nothing.
HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        cancel();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

bool HttpRequest::isPending() const { return m_id != 0 && s_clientAlive && HttpClient::instance().isPending(m_id); }

void HttpRequest::cancel() {
    if (m_id != 0 && s_clientAlive) HttpClient::instance().cancel(m_id);
    m_id = 0;
}

}  // namespace engine

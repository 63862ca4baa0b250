#include "engine/core/Log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

struct ListenerEntry {
    int id;
    Log::Listener fn;
};

struct LogState {
    std::vector<ListenerEntry> listeners;
    int nextId = 1;
    Log::Sink sink;
    bool echo = true;
    int depth = 0;
    bool removedDuringWalk = false;
    LogCapture* capture = nullptr;
};

LogState& state() {
    // Never destroyed: objects that outlive main (singletons held in statics) still log or
    // leave the listeners as they go.
    static LogState* s = new LogState;
    return *s;
}

void defaultSink(LogType type, std::string_view text) {
    FILE* out = type == LogType::Info ? stdout : stderr;
    if (type == LogType::Info) {
        std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
    } else {
        std::fprintf(out, "[%s] %.*s\n", logTypeName(type), static_cast<int>(text.size()), text.data());
    }
    std::fflush(out);
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

const char* logTypeName(LogType type) {
    switch (type) {
        case LogType::Info: return "info";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Exception: return "exception";
    }
    return "?";
}

void Log::write(LogType type, std::string_view text) {
    LogState& s = state();
    if (s.capture) {
        s.capture->m_entries.push_back({type, std::string(text)});
        return;
    }
    // A listener that logs is allowed, but a loop of them is cut off.
    if (s.depth > 4) return;
    ++s.depth;
    if (s.echo) {
        if (s.sink) s.sink(type, text); else defaultSink(type, text);
    }
    if (!s.listeners.empty()) {
        std::string trace;
        if (type == LogType::Error || type == LogType::Exception) trace = captureStackTrace(2);
        const LogMessage msg{text, trace, type};
        // Walk by id so that listeners added or removed during the walk are handled safely:
        // new ones are not called for this message, removed ones are skipped.
        const int lastId = s.nextId;
        for (size_t i = 0; i < s.listeners.size(); ++i) {
            if (s.listeners[i].id >= lastId || !s.listeners[i].fn) continue;
            Listener fn = s.listeners[i].fn;  // the entry may go away while it runs
            try {
                fn(msg);
            } catch (...) {
                // A failing listener must not take the logger down with it.
                if (s.echo) defaultSink(LogType::Error, "log listener threw an exception");
            }
        }
    }
    --s.depth;
    if (s.depth == 0 && s.removedDuringWalk) {
        std::erase_if(s.listeners, [](const ListenerEntry& e) { return !e.fn; });
        s.removedDuringWalk = false;
    }
}

void Log::exception(const std::exception& e) {
    write(LogType::Exception, demangle(typeid(e).name()) + ": " + e.what());
}

void Log::exception(std::exception_ptr e) {
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        exception(ex);
    } catch (...) {
        write(LogType::Exception, "unknown exception");
    }
}

int Log::addListener(Listener listener) {
    LogState& s = state();
    const int id = s.nextId++;
    s.listeners.push_back({id, std::move(listener)});
    return id;
}

void Log::removeListener(int id) {
    LogState& s = state();
    for (auto& e : s.listeners) {
        if (e.id != id) continue;
        if (s.depth > 0) {
            // Inside a walk: blank the entry, it is swept once the walk is over.
            e.fn = nullptr;
            s.removedDuringWalk = true;
        } else {
            std::erase_if(s.listeners, [id](const ListenerEntry& x) { return x.id == id; });
        }
        return;
    }
}

LogCapture::LogCapture() : m_outer(state().capture) { state().capture = this; }

LogCapture::~LogCapture() {
    // Captures end in the reverse order of their start (they are scoped).
    state().capture = m_outer;
}

void Log::setSink(Sink sink) { state().sink = std::move(sink); }
void Log::resetSink() { state().sink = nullptr; }
void Log::setEcho(bool echo) { state().echo = echo; }

std::string Log::captureStackTrace(int skipFrames) {
    void* frames[48];
    const int n = ::backtrace(frames, 48);
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
    std::string out;
    for (int i = skipFrames; i < n; ++i) {
        if (symbols) out += symbols.get()[i];
        out += '\n';
    }
    return out;
}

}  // namespace engine

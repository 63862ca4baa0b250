#pragma once
// Helpers of the storage tests: a temporary folder, a SQLite file layer that fails the way
// a full or read-only disk does, and a child process for which file permissions apply (tests
// run as root, for whom they do not bite).

#include <grp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace storage_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kart-storage-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` in a child process. When the tests run as root, the child first becomes the
// unprivileged user "nobody" and `folder` (with all it holds) is handed to that user, so the
// folder's and files' permissions apply to it. `body` gives what went wrong, empty when all
// held; the result is the same text from the child, or why the child did not finish.
// A child that cannot become that user or reach `folder` as that user gives "skip: ..." instead.
inline std::string runWithFilePermissions(const std::filesystem::path& folder, const std::function<std::string()>& body) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        std::error_code ec;
        if (::chown(folder.c_str(), kNobody, kNobody) != 0) return "cannot hand the folder over";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return "cannot hand " + entry.path().string() + " over";
        }
    }
    int out[2];
    if (::pipe(out) != 0) return "cannot make a pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "cannot fork";
    if (pid == 0) {
        ::close(out[0]);
        std::string result;
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            result = "skip: cannot become the user nobody";
        } else if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
            result = "skip: the folder cannot be reached without privileges";
        } else {
            result = body();
        }
        size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(out[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return "lost the child";
    }
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status)) + " after: " + result;
    if (WEXITSTATUS(status) != 0 && result.empty()) return "the child failed with no message";
    return result;
}

// While installed, it is SQLite's default file layer. `diskFull` fails every write with
// SQLITE_FULL; `readOnlyOpen` opens main database files for reading only.
class FaultyVfs {
public:
    static inline bool diskFull = false;
    static inline bool readOnlyOpen = false;

    FaultyVfs() {
        diskFull = false;
        readOnlyOpen = false;
        real() = sqlite3_vfs_find(nullptr);
        m_vfs = *real();
        m_vfs.zName = "kart-faulty";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
        m_vfs.xOpen = &open;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&m_vfs);
        diskFull = false;
        readOnlyOpen = false;
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
    };

    static sqlite3_vfs*& real() {
        static sqlite3_vfs* r = nullptr;
        return r;
    }
    static sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        if (readOnlyOpen && (flags & SQLITE_OPEN_MAIN_DB)) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = real()->xOpen(real(), name, f->inner, flags, outFlags);
        if (f->inner->pMethods) f->base.pMethods = &methods();
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) {
                const int rc = in(f)->pMethods->xClose(in(f));
                f->pMethods = nullptr;
                return rc;
            },
            [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return in(f)->pMethods->xRead(in(f), p, n, off); },
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
                if (diskFull) return SQLITE_FULL;
                return in(f)->pMethods->xWrite(in(f), p, n, off);
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                if (diskFull) return SQLITE_FULL;
                return in(f)->pMethods->xTruncate(in(f), size);
            },
            [](sqlite3_file* f, int flags) { return in(f)->pMethods->xSync(in(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return in(f)->pMethods->xFileSize(in(f), size); },
            [](sqlite3_file* f, int lock) { return in(f)->pMethods->xLock(in(f), lock); },
            [](sqlite3_file* f, int lock) { return in(f)->pMethods->xUnlock(in(f), lock); },
            [](sqlite3_file* f, int* out) { return in(f)->pMethods->xCheckReservedLock(in(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return in(f)->pMethods->xFileControl(in(f), op, arg); },
            [](sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); },
            [](sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return in(f)->pMethods->xShmMap(in(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) { return in(f)->pMethods->xShmLock(in(f), offset, n, flags); },
            [](sqlite3_file* f) { in(f)->pMethods->xShmBarrier(in(f)); },
            [](sqlite3_file* f, int deleteFlag) { return in(f)->pMethods->xShmUnmap(in(f), deleteFlag); },
            // No memory-mapped reads: every page goes through xRead.
            [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            },
            [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
        };
        return m;
    }

    sqlite3_vfs m_vfs{};
};

}  // namespace storage_test

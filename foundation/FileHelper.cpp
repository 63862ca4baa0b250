/*
 * Builds paths from the engine's app folders and reads, writes and lists files there with the
 * standard library. The path makers fetch a folder and pass through combine, touching no file
 * themselves. The reading, writing and listing calls turn failures into a logged filesystem error
 * and an empty result, and their catch blocks do the same for exceptions the library throws. No
 * state is held here; the folder settings live in the engine.
 */
#include "foundation/FileHelper.h"

#include "foundation/Logx.h"

#include "engine/storage/AppFolders.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace KorvaneHelper {
namespace {

namespace fs = std::filesystem;

// The error of the last failed call of the C library, or a plain I/O error when it left none.
std::error_code lastError() {
    const int error = errno;
    // A stream can fail without setting errno; the fallback keeps the log from showing code 0,
    // which means success.
    return error != 0 ? std::error_code(error, std::generic_category()) : std::make_error_code(std::errc::io_error);
}

void logFileError(const char* what, std::string_view path, std::error_code error) {
    Logx::exception(fs::filesystem_error(what, fs::path(path), error));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void FileHelper::setDataFolders(std::string dataFolder, std::string persistentDataFolder) {
    engine::AppFolders::setAssetFolder(std::move(dataFolder));
    engine::AppFolders::setPersistentDataFolder(std::move(persistentDataFolder));
}

void FileHelper::resetDataFolders() { engine::AppFolders::resetOverrides(); }

std::string FileHelper::dataFolder() { return engine::AppFolders::assetFolder().string(); }

std::string FileHelper::persistentDataFolder() { return engine::AppFolders::persistentDataFolder().string(); }

std::string FileHelper::combine(std::string_view path1, std::string_view path2) {
    Logx::assert_(!path1.empty(), "path1 is null or empty");
    Logx::assert_(!path2.empty(), "path2 is null or empty");
    return (fs::path(path1) / fs::path(path2)).string();
}

std::string FileHelper::makeDataPath(std::string_view filename) {
    Logx::assert_(!filename.empty(), "filename is null or empty");
    return combine(dataFolder(), filename);
}

std::string FileHelper::makeProjectPath(std::string_view filename) {
    Logx::assert_(!filename.empty(), "filename is null or empty");
    std::string folder = dataFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The ".." stays in the text for the file system to resolve: "/app/data/" and "a.txt" give
    // "/app/data/../a.txt".
    return combine(folder + "/../", filename);
}

std::string FileHelper::makePersistentDataPath(std::string_view filename) {
    Logx::assert_(!filename.empty(), "filename is null or empty");
    return combine(persistentDataFolder(), filename);
}

std::vector<std::string> FileHelper::getFiles(std::string_view path, bool withoutExtension,
                                              const std::set<std::string>& exceptExtentions) {
    Logx::assert_(!path.empty(), "path is null or empty");
    std::vector<std::string> names;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path))) {
            if (!entry.is_regular_file()) continue;
            const fs::path& file = entry.path();
            // Only the last suffix counts and case matters: "a.tar.gz" is matched as ".gz", and
            // its stem is "a.tar".
            if (!exceptExtentions.empty() && exceptExtentions.contains(file.extension().string())) continue;
            names.push_back(withoutExtension ? file.stem().string() : file.filename().string());
        }
    } catch (const std::exception& e) {
        Logx::exception(e);
        // An error midway also drops the names gathered so far, so a partial list is never
        // returned.
        return {};
    }
    return names;
}

std::optional<std::string> FileHelper::readStream(std::string_view path) {
    Logx::assert_(!path.empty(), "path is null or empty");
    try {
        std::error_code ec;
        // Opening a directory for reading can succeed on Linux and fail only at the first read, so
        // it is caught here. With the error code overload a missing path does not throw; it goes
        // on to the open below.
        if (fs::is_directory(fs::path(path), ec)) {
            logFileError("FileHelper.readStream: cannot read the file", path,
                         std::make_error_code(std::errc::is_a_directory));
            return std::nullopt;
        }
        // Successful calls leave errno as it was, so an older error would otherwise be logged as
        // this one's cause.
        errno = 0;
        std::ifstream file{fs::path(path), std::ios::in | std::ios::binary};
        if (!file.is_open()) {
            logFileError("FileHelper.readStream: cannot open the file", path, lastError());
            return std::nullopt;
        }
        std::string text;
        char buffer[16384];
        // The last, short read sets the fail state but still delivers bytes, hence the gcount
        // test: 20000 bytes arrive as 16384, then 3616, then 0 ends the loop. An empty file gives
        // an empty text, not a missing one.
        while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
            text.append(buffer, static_cast<size_t>(file.gcount()));
        }
        // End of file also sets the fail bit, so only the bad bit tells a real read error here.
        if (file.bad()) {
            logFileError("FileHelper.readStream: cannot read the file", path, lastError());
            return std::nullopt;
        }
        if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
        return text;
    } catch (const std::exception& e) {
        Logx::exception(e);
        return std::nullopt;
    }
}

void FileHelper::writeStream(std::string_view path, std::string_view data) {
    Logx::assert_(!path.empty(), "path is null or empty");
    Logx::assert_(!data.empty(), "data is null or empty");
    try {
        errno = 0;
        // Opening already empties an existing file, so a failed write below does not bring the old
        // text back.
        std::ofstream file{fs::path(path), std::ios::out | std::ios::binary | std::ios::trunc};
        if (!file.is_open()) {
            logFileError("FileHelper.writeStream: cannot open the file", path, lastError());
            return;
        }
        file.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closing flushes the buffered bytes, so a full disk may show only now; the state is
        // therefore checked after it.
        file.close();
        if (file.fail()) logFileError("FileHelper.writeStream: cannot write the file", path, lastError());
    } catch (const std::exception& e) {
        Logx::exception(e);
    }
}

}  // namespace KorvaneHelper

// tabletool: the content tool of the data tables.
//
//   tabletool encode PAIR < plain > asset         the table cipher (AES), as the game uses it
//   tabletool decode PAIR < asset > plain
//   tabletool dump NAME FILE [PAIR]               the rows of FILE read as table NAME, one JSON
//                                                 object a line
//   tabletool check DIR                           loads every table of a built asset folder
//   tabletool validate DIR                        loads them and checks the content (see
//                                                 ContentCheck.h): every problem on stderr
//   tabletool --help
//
// PAIR is the key pair: --iv B64 --key B64, or --settings DIR for the table pair of the asset
// folder DIR's cipher settings (Settings/AESSettings).
//
// Data goes to stdout, messages to stderr; the exit status is 0 on success and 1 on any
// failure, a usage error included.
#include "data/AESSettings.h"
#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"

#include "tools/ContentCheck.h"

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/Debugx.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/storage/AppFolders.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using KorvaneHelper::Crypto;
using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage:\n"
    "  tabletool encode PAIR < plain > asset   encipher a table source with the table cipher\n"
    "  tabletool decode PAIR < asset > plain   decipher a table asset\n"
    "  tabletool dump NAME FILE [PAIR]         print the rows of FILE read as table NAME (as in\n"
    "                                          eTable, such as Car), one JSON object a line\n"
    "  tabletool check DIR                     load every table of the asset folder DIR\n"
    "  tabletool validate DIR                  load them and check the content\n"
    "  tabletool --help                        print this help\n"
    "PAIR is the key pair: --iv B64 --key B64 (Base64 of a 16-byte IV and of a 16, 24 or\n"
    "32-byte key), or --settings DIR for the table pair of DIR/Settings/AESSettings.json.\n"
    "The exit status is 0 on success and 1 on any failure.\n";

void usage() { std::cerr << kUsage; }

// ---- the log: everything to stderr, errors counted ----

struct LogState {
    int64_t errors = 0;
    std::string context;  // the table being loaded, put in front of its messages
};

LogState& logState() {
    static LogState state;
    return state;
}

void routeLog() {
    engine::Log::setSink([](engine::LogType type, std::string_view text) {
        LogState& state = logState();
        if (type == engine::LogType::Error || type == engine::LogType::Exception) ++state.errors;
        std::string line;
        if (!state.context.empty()) line += state.context + ": ";
        line += text;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
}

// ---- options ----

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> iv;
    std::optional<std::string> key;
    std::optional<std::string> settings;  // an asset folder whose cipher settings give the pair

    bool hasPair() const { return iv || key || settings; }
};

std::optional<Options> parseOptions(int argc, char** argv, int first) {
    Options options;
    for (int a = first; a < argc; ++a) {
        const std::string_view arg = argv[a];
        if (arg == "--iv" || arg == "--key" || arg == "--settings") {
            if (a + 1 >= argc) {
                std::cerr << "tabletool: " << arg << " needs a value\n";
                return std::nullopt;
            }
            (arg == "--iv" ? options.iv : arg == "--key" ? options.key : options.settings) = argv[++a];
        } else if (arg.starts_with("--")) {
            std::cerr << "tabletool: unknown option " << arg << "\n";
            return std::nullopt;
        } else {
            options.positional.emplace_back(arg);
        }
    }
    return options;
}

// Whether the pair is Base64 of a 16-byte IV and a 16, 24 or 32-byte key: the cipher gives
// nothing for any other.
bool isValidPair(const Crypto& crypto) { return !KorvaneHelper::AES::Encode("?", crypto, true).empty(); }

constexpr const char* kNotAPair =
    "the key pair is not Base64 of a 16-byte IV and a 16, 24 or 32-byte key";

// The key pair of the options: --iv with --key, or the table pair of --settings DIR (which may
// be the empty pair of plain tables); none when neither is given or the pair is unusable
// (reported, with `failed` set).
std::optional<Crypto> pairOf(const Options& options, const char* command, bool& failed) {
    failed = false;
    if (!options.hasPair()) return std::nullopt;
    failed = true;
    if (options.settings && (options.iv || options.key)) {
        std::cerr << "tabletool: " << command << " takes --iv with --key, or --settings DIR, not both\n";
        return std::nullopt;
    }
    Crypto crypto;
    if (options.settings) {
        std::error_code ec;
        const fs::path folder = fs::absolute(*options.settings, ec);
        if (ec || !fs::is_directory(folder, ec)) {
            std::cerr << "tabletool: no such folder " << *options.settings << "\n";
            return std::nullopt;
        }
        engine::AppFolders::setAssetFolder(folder);
        if (!AESSettings::isAssetLoaded()) {
            std::cerr << "tabletool: " << *options.settings << " has no readable " << AESSettings::assetPath() << "\n";
            return std::nullopt;
        }
        crypto = AESSettings::instance().table;
        if (crypto.isEmpty()) {
            failed = false;
            return crypto;  // plain tables
        }
    } else {
        if (!options.iv || !options.key || options.iv->empty() || options.key->empty()) {
            std::cerr << "tabletool: " << command << " takes --iv B64 with --key B64 (both not empty)\n";
            return std::nullopt;
        }
        crypto = Crypto(*options.iv, *options.key);
    }
    if (!isValidPair(crypto)) {
        std::cerr << "tabletool: " << (options.settings ? "the table pair of " + *options.settings + ": " : std::string())
                  << kNotAPair << "\n";
        return std::nullopt;
    }
    failed = false;
    return crypto;
}

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- encode, decode ----

int cipher(const Options& options, bool encode) {
    const char* command = encode ? "encode" : "decode";
    if (!options.positional.empty() || !options.hasPair()) {
        std::cerr << "tabletool: " << command << " takes --iv B64 with --key B64, or --settings DIR\n";
        return kFailed;
    }
    bool failed = false;
    const std::optional<Crypto> crypto = pairOf(options, command, failed);
    if (failed) return kFailed;
    const std::string input = readAll(std::cin);
    std::string output;
    if (crypto->isEmpty()) {
        output = input;  // the settings' empty pair: the tables are plain
    } else if (!input.empty()) {  // the cipher of nothing is nothing
        output = encode ? KorvaneHelper::AES::Encode(input, *crypto, true) : KorvaneHelper::AES::Decode(input, *crypto, true);
        if (output.empty()) {
            std::cerr << (encode ? "tabletool: cannot encode\n" : "tabletool: cannot decode: not a ciphertext of this key pair\n");
            return kFailed;
        }
    }
    std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
    std::cout.flush();
    return std::cout ? kOk : kFailed;
}

// ---- dump ----

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A field of a row as JSON: records by their fields, decimals as their exact text, colours as
// r, g, b, a, the id-value records by their members, lists and sets as arrays.
template <class T>
Json dumpValue(const T& value) {
    using KorvaneHelper::Decimal;
    if constexpr (std::is_same_v<T, Decimal>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        return Json{{"r", JsonHelper::floatToNumber(value.r)},
                    {"g", JsonHelper::floatToNumber(value.g)},
                    {"b", JsonHelper::floatToNumber(value.b)},
                    {"a", JsonHelper::floatToNumber(value.a)}};
    } else if constexpr (std::is_same_v<T, KorvaneHelper::IdValue>) {
        return Json{{"id", value.id}, {"value", value.value}};
    } else if constexpr (std::is_same_v<T, KorvaneHelper::IdValue2>) {
        return Json{{"id", value.id}, {"value01", value.value01}, {"value02", value.value02}};
    } else if constexpr (std::is_same_v<T, KorvaneHelper::IdValueCount>) {
        return Json{{"id", value.id}, {"value", value.value}, {"count", value.count}};
    } else if constexpr (std::is_same_v<T, KorvaneHelper::IdValueD2>) {
        return Json{{"id", value.id}, {"value01", dumpValue(value.value01)}, {"value02", dumpValue(value.value02)}};
    } else if constexpr (std::is_same_v<T, KorvaneHelper::IdCount>) {
        return Json{{"id", value.id}, {"count", value.count}};
    } else if constexpr (KorvaneHelper::HasFields<T>) {
        Json out = Json::object();
        KorvaneHelper::forEachField(value, [&](const char* name, const auto& member) { out[name] = dumpValue(member); });
        return out;
    } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(dumpValue(item));
        return out;
    } else {
        return JsonHelper::toNode(value);
    }
}

// A resource path and an asset folder for a file: its folder and its name.
bool pointAssetsAtFile(const std::string& file, std::string& resourcePath) {
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    if (ec || !fs::is_regular_file(path, ec)) {
        std::cerr << "tabletool: no such file " << file << "\n";
        return false;
    }
    engine::AppFolders::setAssetFolder(path.parent_path());
    resourcePath = path.filename().string();
    if (!engine::Resources::isValidPath(resourcePath)) {
        std::cerr << "tabletool: cannot load a file named " << resourcePath << "\n";
        return false;
    }
    return true;
}

// Whether a text is what an enciphered table asset is: one line of Base64 (a line end after it
// allowed), at least one cipher block long. A plain table has a header and TAB-separated rows.
bool looksEnciphered(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.size() < 24 || text.size() % 4 != 0) return false;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    for (size_t k = 0; k < text.size() - padding; ++k) {
        const char c = text[k];
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!base64) return false;
    }
    return true;
}

bool isTableName(std::string_view name) {
    bool found = false;
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable, std::string_view tableName, std::string_view) {
        found = found || tableName == name;
    });
    return found;
}

// "AIBattle, AIBattleDifficulty, ...": every table name, sorted.
std::string tableNames() {
    std::vector<std::string> names;
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable, std::string_view name, std::string_view) {
        names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

int dump(const Options& options) {
    if (options.positional.size() != 2) {
        std::cerr << "tabletool: dump takes NAME FILE, and --iv B64 with --key B64 or --settings DIR for an enciphered file\n";
        return kFailed;
    }
    const std::string& name = options.positional[0];
    const std::string& file = options.positional[1];
    if (!isTableName(name)) {
        std::cerr << "tabletool: no table named " << name << "; the tables are " << tableNames() << "\n";
        return kFailed;
    }
    bool failed = false;
    const std::optional<Crypto> pair = pairOf(options, "dump", failed);
    if (failed) return kFailed;
    const Crypto crypto = pair.value_or(Crypto::empty());
    std::string resourcePath;
    if (!pointAssetsAtFile(file, resourcePath)) return kFailed;
    if (crypto.isEmpty()) {
        std::ifstream in(fs::absolute(file), std::ios::binary);
        if (looksEnciphered(readAll(in))) {
            std::cerr << "tabletool: " << file
                      << " is enciphered (one line of Base64): pass its key pair, --iv B64 --key B64 or --settings DIR\n";
            return kFailed;
        }
    }

    logState().context = file;
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable, std::string_view tableName, std::string_view) {
        if (tableName != name) return;
        B table;
        table.load(resourcePath, crypto);
        for (const auto* row : table.toList()) {
            const std::string line = JsonHelper::dump(dumpValue(*row)) + "\n";
            std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
    });
    logState().context.clear();
    std::cout.flush();
    return logState().errors == 0 && std::cout ? kOk : kFailed;
}

// ---- check ----

// The table pair of the asset folder's cipher settings, read as the game reads it.
std::optional<Crypto> readTableKeyPair() {
    if (!AESSettings::isAssetLoaded()) {
        std::cerr << "tabletool: the asset folder has no readable " << AESSettings::assetPath() << "\n";
        return std::nullopt;
    }
    return AESSettings::instance().table;
}

// Points the asset folder at DIR and loads every table of it, the load messages on stderr under
// the name of their table; none when the folder or its key pair cannot be read.
std::optional<TableLoadReport> loadFolder(const Options& options, const char* command) {
    if (options.positional.size() != 1 || options.hasPair()) {
        std::cerr << "tabletool: " << command << " takes DIR\n";
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path folder = fs::absolute(options.positional[0], ec);
    if (ec || !fs::is_directory(folder, ec)) {
        std::cerr << "tabletool: no such folder " << options.positional[0] << "\n";
        return std::nullopt;
    }
    engine::AppFolders::setAssetFolder(folder);
    const std::optional<Crypto> crypto = readTableKeyPair();
    if (!crypto) return std::nullopt;
    return ContentCheck::loadTables(*GameTableHelper::instance(), *crypto,
                                    [](const std::string& context) { logState().context = context; });
}

int check(const Options& options) {
    const std::optional<TableLoadReport> report = loadFolder(options, "check");
    if (!report) return kFailed;
    for (const TableLoadResult& table : report->tables) {
        std::cout << table.name << '\t' << table.asset << '\t' << table.rowCount << " rows"
                  << (table.failures > 0 ? "\tFAILED" : "") << '\n';
    }
    std::cout << report->tables.size() << " tables, " << report->rowCount() << " rows, " << report->failureCount()
              << " failures\n";
    return report->failureCount() == 0 ? kOk : kFailed;
}

int validate(const Options& options) {
    const std::optional<TableLoadReport> report = loadFolder(options, "validate");
    if (!report) return kFailed;
    std::vector<ContentProblem> problems = ContentCheck::loadProblems(*report);
    if (!DebugSettings::isAssetLoaded()) {
        problems.push_back(
            {"DebugSettings", 0, {}, "the asset " + DebugSettings::assetPath() + " is missing or not a valid record"});
    }
    for (ContentProblem& problem : ContentCheck::check(*GameTableHelper::instance(), DebugSettings::instance())) {
        problems.push_back(std::move(problem));
    }
    for (const ContentProblem& problem : problems) std::cerr << problem.line() << '\n';
    std::cerr.flush();
    std::cout << "validate: " << report->tables.size() << " tables, " << report->rowCount() << " rows, "
              << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
    return problems.empty() ? kOk : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return kFailed;
    }
    const std::string_view command = argv[1];
    if (command == "--help") {
        std::cout << kUsage;
        return kOk;
    }
    routeLog();
    const std::optional<Options> options = parseOptions(argc, argv, 2);
    if (!options) {
        usage();
        return kFailed;
    }
    int status = kFailed;
    if (command == "encode") {
        status = cipher(*options, true);
    } else if (command == "decode") {
        status = cipher(*options, false);
    } else if (command == "dump") {
        status = dump(*options);
    } else if (command == "check") {
        status = check(*options);
    } else if (command == "validate") {
        status = validate(*options);
    } else {
        std::cerr << "tabletool: unknown command " << command << "\n";
        usage();
    }
    return status;
}

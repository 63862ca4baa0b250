// The placeholder art of the UI: writes PNGs into a built asset folder.
//
//   arttool generate <tables folder> <asset folder>
//
// Under <asset folder>/UI/Art: sliced pieces (Panel, Dim, Button, Tab, TabOn, BarBack, BarFill,
// Toast, RollingPlateA, RollingPlateB) with 6-pixel borders; the stick's ring and knob (StickRing,
// StickKnob); and one icon per sprite row of the resource table (a row whose path,
// from the path table, lies under "UI/Sprite"), at <path>/<file name>.png, coloured from its id.
// The same tables give the same bytes.
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Texture;

std::vector<std::vector<std::string>> readTsv(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, '\t')) cells.push_back(cell);
        rows.push_back(std::move(cells));
    }
    return rows;
}

// A rounded frame: a border of `edge`, a fill, transparent corners.
std::unique_ptr<Texture> frame(int size, const Color& edge, const Color& fill, int border) {
    auto t = std::make_unique<Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = std::min(x, size - 1 - x), dy = std::min(y, size - 1 - y);
            const bool corner = dx + dy < 2;
            const bool onEdge = dx < border / 2 || dy < border / 2;
            t->setPixel(x, y, corner ? Color(0, 0, 0, 0) : onEdge ? edge : fill);
        }
    return t;
}

// An id's colour: hue from the id, full saturation, fixed value.
Color colourOf(int id) {
    const float h = std::fmod(static_cast<float>(id) * 0.61803398875f, 1.0f) * 6.0f;
    const float f = h - std::floor(h);
    const float v = 0.9f, p = 0.25f, q = p + (v - p) * (1.0f - f), t = p + (v - p) * f;
    switch (static_cast<int>(h)) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

std::unique_ptr<Texture> icon(int id) {
    auto t = std::make_unique<Texture>(32, 32);
    const Color c = colourOf(id);
    const Color dark(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            t->setPixel(x, y, r > 15.0f ? Color(0, 0, 0, 0) : r > 12.5f ? dark : c);
        }
    return t;
}

// A disc of `fill` with an edge of `edge` between radii `inner` and `outer` (of 0..1 of the
// half size); transparent outside, and inside `hole` (a ring when above 0).
std::unique_ptr<Texture> disc(int size, const Color& edge, const Color& fill, float inner, float hole) {
    auto t = std::make_unique<Texture>(size, size);
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - half, dy = y + 0.5f - half;
            const float r = std::sqrt(dx * dx + dy * dy) / half;
            t->setPixel(x, y, r > 1.0f || r < hole ? Color(0, 0, 0, 0) : r > inner ? edge : fill);
        }
    return t;
}

bool write(const std::unique_ptr<Texture>& t, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!t->writePng(file)) {
        std::cerr << "arttool: cannot write " << file << "\n";
        return false;
    }
    return true;
}

int generate(const fs::path& tables, const fs::path& out) {
    bool ok = true;
    const fs::path art = out / "UI" / "Art";
    ok &= write(frame(16, Color(0.95f, 0.95f, 1.0f, 1), Color(1, 1, 1, 1), 6), art / "Panel.png");
    ok &= write(frame(16, Color(0, 0, 0, 1), Color(0, 0, 0, 1), 6), art / "Dim.png");
    ok &= write(frame(16, Color(0.7f, 0.7f, 0.7f, 1), Color(1, 1, 1, 1), 6), art / "Button.png");
    ok &= write(frame(16, Color(0.6f, 0.6f, 0.65f, 1), Color(0.8f, 0.8f, 0.85f, 1), 6), art / "Tab.png");
    ok &= write(frame(16, Color(1, 1, 1, 1), Color(1, 0.85f, 0.3f, 1), 6), art / "TabOn.png");
    ok &= write(frame(16, Color(0.1f, 0.1f, 0.1f, 1), Color(0.25f, 0.25f, 0.25f, 1), 6), art / "BarBack.png");
    ok &= write(frame(16, Color(0.2f, 0.8f, 0.3f, 1), Color(0.35f, 0.9f, 0.4f, 1), 6), art / "BarFill.png");
    ok &= write(frame(16, Color(0.3f, 0.3f, 0.38f, 1), Color(0.12f, 0.12f, 0.16f, 1), 6), art / "Toast.png");
    ok &= write(frame(16, Color(0.2f, 0.35f, 0.7f, 1), Color(0.45f, 0.65f, 1.0f, 1), 6), art / "RollingPlateA.png");
    ok &= write(frame(16, Color(0.7f, 0.35f, 0.2f, 1), Color(1.0f, 0.65f, 0.45f, 1), 6), art / "RollingPlateB.png");
    ok &= write(disc(64, Color(0.85f, 0.85f, 0.9f, 0.9f), Color(0, 0, 0, 0), 0.88f, 0.0f), art / "StickRing.png");
    ok &= write(disc(32, Color(0.3f, 0.3f, 0.35f, 1), Color(0.9f, 0.9f, 0.95f, 1), 0.85f, 0.0f), art / "StickKnob.png");

    std::map<std::string, std::string> paths;
    for (const auto& row : readTsv(tables / "PathTable.tsv")) {
        if (row.size() >= 2) paths[row[0]] = row[1];
    }
    int icons = 0;
    for (const auto& row : readTsv(tables / "ResourceTable.tsv")) {
        if (row.size() < 3) continue;
        auto path = paths.find(row[2]);
        if (path == paths.end() || path->second.rfind("UI/Sprite", 0) != 0) continue;
        int id = 0;
        try {
            id = std::stoi(row[0]);
        } catch (...) {
            std::cerr << "arttool: bad row id " << row[0] << "\n";
            ok = false;
            continue;
        }
        ok &= write(icon(id), out / path->second / (row[1] + ".png"));
        ++icons;
    }
    if (icons == 0) {
        std::cerr << "arttool: no sprite rows in " << tables << "\n";
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "generate") return generate(argv[2], argv[3]);
    std::cerr << "usage: arttool generate <tables folder> <asset folder>\n";
    return 2;
}

// Writes the game's scene files into a folder, and refuses to write any that the game would not
// load. Run by the build: skyway_content_gen OUT_DIR. The files are written compact, which the
// game reads fastest; --pretty writes them indented, one value a line, for reading them.

#include "app/game.h"
#include "gen/scenes.h"
#include "platform/core/scene_file.h"

#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const bool pretty = argc == 3 && std::string_view(argv[1]) == "--pretty";
    if (argc != 2 && !pretty) {
        std::cerr << "usage: skyway_content_gen [--pretty] OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::cerr << "skyway_content_gen: cannot create " << out << ": " << ec.message() << "\n";
        return 1;
    }
    sky::app::register_all_types();
    int failed = 0;
    for (const auto& scene : sky::content::all_scenes()) {
        const std::string file = scene.name() + ".json";
        const std::string text = pretty ? scene.json().dump(1) : scene.text();
        auto check = sky::parse_scene(text, file);
        if (!check.ok()) {
            std::cerr << "skyway_content_gen: " << check.error().message << "\n";
            ++failed;
            continue;
        }
        const auto path = out / file;
        const auto tmp = out / (file + ".tmp");
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text << '\n';
            if (!f) {
                std::cerr << "skyway_content_gen: cannot write " << tmp << "\n";
                return 1;
            }
        }
        std::filesystem::rename(tmp, path, ec);
        if (ec) {
            std::cerr << "skyway_content_gen: cannot write " << path << ": " << ec.message()
                      << "\n";
            return 1;
        }
    }
    return failed ? 1 : 0;
}

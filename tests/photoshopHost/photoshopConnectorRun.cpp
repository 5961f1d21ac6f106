// Runs one hand-over through the connector library of an install folder, as
// the filter would, and prints the result code: for looking at the wait
// window by hand (under a display) and for trying stub modes.
//   photoshopConnectorRun <install folder> <show window 0|1> <width> <height> <depth>

#include <connector/PhotoshopConnectorInterface.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <install folder> <show window 0|1> <width> <height> <depth>\n", argv[0]);
        return 2;
    }
    const std::string library = std::string(argv[1]) + "/PhotoshopPlugin-connectorztnv7.so";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    QovPhotoshopPlugin::SConnectorFunctions connector;
    std::string missing;
    if (handle == nullptr || !QovPhotoshopPlugin::bindConnectorFunctions(handle, connector, missing)) {
        std::fprintf(stderr, "cannot use %s %s\n", library.c_str(), missing.c_str());
        return 2;
    }
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]), depth = std::atoi(argv[5]);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3 * size_t(depth / 8), 0x40);
    QovConnectorApp* app = connector.createPhotoshopPluginApplication("25.0.5", "/photos/street.tif", "",
                                                                      std::atoi(argv[2]) != 0, pixels.data(), width,
                                                                      height, depth, nullptr, 0, nullptr, 0);
    const int code = connector.doStart(app);
    std::printf("%d\n", code);
    connector.deletePhotoshopPluginApplication();
    ::dlclose(handle);
    return 0;
}

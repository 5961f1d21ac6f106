// The host connector's side of a run, for the round-trip test:
//   photoshopRecordPeer create <record>  writes a 3 x 2 16-bit image record
//                                        with exitCode 3 and an unknown key;
//   photoshopRecordPeer answer <record>  plays the main program: reads the
//                                        record and pixels, inverts them and
//                                        writes the result with exitCode 0.
// Exit code 0 on success.

#include <photoshopRecord/PhotoshopDataStructure.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using QOV_ztnv7::PhotoshopDataStructure;

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const std::string record = argv[2];
    PhotoshopDataStructure data;
    if (std::strcmp(argv[1], "create") == 0) {
        std::vector<uint8_t> pixels(36);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        data.setInt64("serverPID", ::getpid());
        data.setString("originalImageFilePath", "/photos/host document.psd");
        data.setString("connectorNote", "kept as it is");
        data.setExitCode(3);
        return data.setImage(3, 2, 16, pixels) && data.saveData(record) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "answer") == 0) {
        if (!data.loadData(record, true) || !data.hasImage())
            return 1;
        std::vector<uint8_t> pixels = data.pixels();
        for (uint8_t& sample : pixels)
            sample = static_cast<uint8_t>(255 - sample);
        data.setExitCode(0);
        return data.setImage(data.width(), data.height(), data.depth(), pixels) && data.saveData(record) ? 0 : 1;
    }
    return 2;
}

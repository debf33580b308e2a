// Writes the five factory kits as kit files into a folder, e.g. to start user kits from them:
//   export_factory_kits ~/.local/share/"Tumbalo Oase"/Kits
#include "kit/FactoryKits.h"
#include "kit/KitFile.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (int k = 0; k < drum::kNumKits; ++k)
    {
        kitfile::Kit kit { drum::kKitNames[k], {} };
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(k, pad);
        const std::string path = std::string(argv[1]) + "/" + drum::kKitNames[k] + ".json";
        std::ofstream out(path, std::ios::binary);
        out << kitfile::writeKit(kit);
        if (!out.flush())
        {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}

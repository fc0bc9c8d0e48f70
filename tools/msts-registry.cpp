// msts-registry: reads and writes string values of the programs' settings store, so
// scripts can point both programs at an MSTS installation.
//
//   msts-registry get KEY NAME         prints the value; exit 1 when it is missing
//   msts-registry set KEY NAME VALUE   stores VALUE as a string; exit 1 on failure
//
// The store is the one the programs use: $MSTS_TOOLS_REGISTRY, else the default file
// under the user's configuration folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/settings/settings_store.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: msts-registry get KEY NAME\n"
                 "       msts-registry set KEY NAME VALUE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());

    if (command == "get" && argc == 4) {
        std::optional<std::string> value = plat::ReadStringValue(store, argv[2], argv[3]);
        if (!value) {
            std::fprintf(stderr, "msts-registry: no value \"%s\" under \"%s\" in %s\n", argv[3],
                         argv[2], store.Path().c_str());
            return 1;
        }
        std::printf("%s\n", value->c_str());
        return 0;
    }
    if (command == "set" && argc == 5) {
        if (!store.Set(argv[2], argv[3], plat::RegValue::FromString(argv[4]))) {
            std::fprintf(stderr,
                         "msts-registry: cannot store \"%s\" under \"%s\": %s cannot be "
                         "read or written\n",
                         argv[3], argv[2], store.Path().c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}

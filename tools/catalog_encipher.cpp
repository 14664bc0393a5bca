// Build step: enciphers the readable channel catalogue into the Base64
// constant that the live-channel resolver carries.
//
//   catalog_encipher <catalogue.json> <output.cpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base64.h"
#include "catalog_cipher.h"

namespace {

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: catalog_encipher <catalogue.json> <output.cpp>\n";
        return 2;
    }
    std::string catalogue;
    if (!readFile(argv[1], catalogue)) {
        std::cerr << "catalog_encipher: cannot read " << argv[1] << "\n";
        return 1;
    }
    // A broken edit of the catalogue should stop the build, not reach the scene.
    nlohmann::json parsed = nlohmann::json::parse(catalogue, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("categories") ||
        !parsed["categories"].is_array()) {
        std::cerr << "catalog_encipher: " << argv[1] << " is not a catalogue object\n";
        return 1;
    }

    std::string enciphered = encrypt::EncryptData(catalogue);
    if (enciphered.size() != catalogue.size()) {
        std::cerr << "catalog_encipher: enciphering failed\n";
        return 1;
    }
    std::string text = encrypt::base64Encode(enciphered, encrypt::Base64Alphabet::Standard);

    std::ostringstream out;
    out << "// Generated from the channel catalogue by catalog_encipher. Do not edit.\n"
        << "#include \"channel_catalog.h\"\n\n"
        << "namespace cntv {\n"
        << "const char* const embeddedChannelCatalog =\n";
    for (size_t i = 0; i < text.size(); i += 76) out << "    \"" << text.substr(i, 76) << "\"\n";
    out << "    ;\n"
        << "}  // namespace cntv\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "catalog_encipher: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

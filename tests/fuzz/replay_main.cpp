// Runs a fuzz target over every file of some corpus folders, as an ordinary test.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s CORPUS_FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; i++) {
        int inputs = 0;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream file(entry.path(), std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            inputs++;
        }
        printf("%d inputs from %s\n", inputs, argv[i]);
        // An empty folder counts as a failure, since a wrong path would otherwise pass without
        // testing anything. Folders after it are not run.
        if (inputs == 0)
            return 1;
    }
    return 0;
}

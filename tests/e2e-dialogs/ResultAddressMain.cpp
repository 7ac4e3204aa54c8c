// Prints the results address for a total and a name, so the end-to-end script can check what the browser got.
#include <cstdio>
#include <cstdlib>

#include "resultcode/ResultCode.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gw_result_address TOTAL NAME\n");
        return 2;
    }
    const std::string record = gw::resultcode::ResultRecord(std::atoi(argv[1]), argv[2]);
    std::printf("%s\n", gw::resultcode::ResultAddress(gw::resultcode::EncodeResult(record)).c_str());
    return 0;
}

// The native model reader (and the format recognition in front of it) on any bytes.
#include "fuzz_util.h"
#include "model_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch("model.ant");
    if (!fuzz_write(path, data, size)) return 0;
    Model m;
    char msg[512] = {0};
    const int r = model_read(path.c_str(), m, msg, sizeof msg);
    check_message(r, msg, sizeof msg);
    if (r == 0) check_model(m);
    return 0;
}

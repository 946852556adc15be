#include "driver/run.h"
#include "mom/dist.h"

int main(int argc, char** argv) {
    dist_init(&argc, &argv);
    return dist_finish(kelmo_main(argc, argv));
}

#include "driver/run.h"
#include "mom/dist.h"
#include "mom/lu/backend.h"

int main(int argc, char** argv) {
    lu_backend_start();
    dist_init(&argc, &argv);
    return dist_finish(kelmo_main(argc, argv));
}

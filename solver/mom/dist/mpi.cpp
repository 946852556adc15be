// The solve spread over MPI processes: the matrix in ScaLAPACK's two-dimensional
// block-cyclic layout, each process filling only the segment pairs that land in its own
// blocks, factored with pzgetrf and solved with pzgetrs; the solution is then summed back to
// every process so that all of them go on with the same currents.
#include <mpi.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "mom/dist.h"
#include "mom/solve.h"
#include "mom/solve_alloc.h"
#include "mom/solve_parts.h"

using cd = std::complex<double>;

extern "C" {
void Cblacs_get(int ctxt, int what, int* val);
void Cblacs_gridinit(int* ctxt, const char* order, int nprow, int npcol);
void Cblacs_gridinfo(int ctxt, int* nprow, int* npcol, int* myrow, int* mycol);
void Cblacs_gridexit(int ctxt);
int numroc_(const int* n, const int* nb, const int* iproc, const int* isrcproc, const int* nprocs);
void descinit_(int* desc, const int* m, const int* n, const int* mb, const int* nb, const int* irsrc, const int* icsrc,
               const int* ictxt, const int* lld, int* info);
void pzgetrf_(const int* m, const int* n, cd* a, const int* ia, const int* ja, const int* desca, int* ipiv, int* info);
void pzgetrs_(const char* trans, const int* n, const int* nrhs, const cd* a, const int* ia, const int* ja,
              const int* desca, const int* ipiv, cd* b, const int* ib, const int* jb, const int* descb, int* info,
              std::size_t trans_len);
void openblas_set_num_threads(int n);
}

namespace {

int s_rank = 0, s_size = 1;
// Smallest memory any process may use for its matrix, bytes (0: unknown).
double s_budget = 0;

// Memory this process may use: the test ceiling when set, else its part of what the
// system reports available, shared with the other processes of its machine.
double own_budget(int local) {
    if (solve_alloc_limit()) return (double)solve_alloc_limit();
    double avail = 0;
    if (FILE* fp = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, fp))
            if (!std::strncmp(line, "MemAvailable:", 13)) avail = std::atof(line + 13) * 1024;
        std::fclose(fp);
    }
    return avail / std::max(local, 1);
}

// Near-square grid: as many process rows as the largest divisor of P not above its root.
void grid_shape(int p, int& nprow, int& npcol) {
    nprow = (int)std::sqrt((double)p);
    while (p % nprow) nprow--;
    npcol = p / nprow;
}

// Block size: 64 keeps the local products near the processor's peak (measured in bench/),
// smaller for matrices too small to give every process row and column a block.
int block_size(int n, int nprow, int npcol) {
    int nb = 64;
    if (const char* e = std::getenv("KELMO_MPI_NB")) nb = std::max(1, std::atoi(e));
    const int spread = (n + std::max(nprow, npcol) - 1) / std::max(nprow, npcol);
    return std::max(1, std::min(nb, spread));
}

// Largest share of an n x n matrix any process of a near-square grid of p holds, bytes.
double share_bytes(int n, int p) {
    int nprow, npcol;
    grid_shape(p, nprow, npcol);
    const int nb = block_size(n, nprow, npcol), zero = 0;
    return (double)numroc_(&n, &nb, &zero, &zero, &nprow) * numroc_(&n, &nb, &zero, &zero, &npcol) * sizeof(cd);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every process learns whether all of them are fine.
bool all_ok(bool ok) {
    int bad = ok ? 0 : 1;
    MPI_Allreduce(MPI_IN_PLACE, &bad, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return bad == 0;
}

struct Grid {
    int ctxt = -1, nprow = 1, npcol = 1, myrow = 0, mycol = 0;
    Grid(int p) {
        grid_shape(p, nprow, npcol);
        Cblacs_get(-1, 0, &ctxt);
        Cblacs_gridinit(&ctxt, "Row", nprow, npcol);
        Cblacs_gridinfo(ctxt, &nprow, &npcol, &myrow, &mycol);
    }
    ~Grid() { Cblacs_gridexit(ctxt); }
};

// Local row of global row i of a block-cyclic matrix on this process, or -1 when another
// process row holds it: row i lies in block i / nb, block k on process row k mod nprow.
std::ptrdiff_t local_row(int i, int nb, const Grid& g) {
    const int k = i / nb;
    return k % g.nprow == g.myrow ? (std::ptrdiff_t)(k / g.nprow) * nb + i % nb : -1;
}
std::ptrdiff_t local_col(int i, int nb, const Grid& g) {
    const int k = i / nb;
    return k % g.npcol == g.mycol ? (std::ptrdiff_t)(k / g.npcol) * nb + i % nb : -1;
}

// Places of this process's entries. The distributed matrix is the transpose of the
// impedance matrix, column-major with stride lld: a testing segment's row of Z is then a
// column here, written in order, as in the single-process fill (a row-major Z there).
MatrixSlots block_slots(cd* z, int n, int nb, const Grid& g, int lld) {
    MatrixSlots s;
    s.z = z;
    s.row_at.resize((std::size_t)n);
    s.col_at.resize((std::size_t)n);
    for (int i = 0; i < n; i++) {
        const std::ptrdiff_t c = local_col(i, nb, g);
        s.row_at[(std::size_t)i] = c < 0 ? -1 : c * lld;
        s.col_at[(std::size_t)i] = local_row(i, nb, g);
    }
    return s;
}

}  // namespace

void dist_init(int* argc, char*** argv) {
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &s_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &s_size);
    MPI_Comm node;
    int local = 1;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node);
    MPI_Comm_size(node, &local);
    MPI_Comm_free(&node);
    // Processes sharing a machine share its processors: each gets its part as fill threads,
    // and no more than mpirun bound it to (by default one core each for a few processes).
    if (g_threads <= 0) {
        int threads = std::max(1, (int)std::thread::hardware_concurrency() / local);
        cpu_set_t mask;
        if (sched_getaffinity(0, sizeof mask, &mask) == 0) threads = std::min(threads, std::max(1, CPU_COUNT(&mask)));
        set_threads(threads);
    }
    // A ceiling on each process's allocation, for provoking the out-of-memory path.
    if (const char* e = std::getenv("KELMO_ALLOC_LIMIT")) solve_set_alloc_limit((std::size_t)std::atoll(e));
    s_budget = own_budget(local);
    MPI_Allreduce(MPI_IN_PLACE, &s_budget, 1, MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
    if (s_rank != 0 && !std::freopen("/dev/null", "w", stdout)) std::fclose(stdout);
}

int dist_finish(int rc) {
    std::fflush(stdout);
    MPI_Finalize();
    return rc;
}

int dist_rank() { return s_rank; }
int dist_size() { return s_size; }

bool dist_spread_sweep(int n) {
    if (const char* e = std::getenv("KELMO_SPREAD")) return std::strcmp(e, "matrix") != 0;
    // A whole matrix with its factorisation's working room on every process.
    return s_budget > 0 && 1.25 * (double)n * n * sizeof(cd) <= s_budget;
}

void dist_nomem_text(int n, int spread, char* msg, int len) {
    const double need = (double)n * n * sizeof(cd);
    int used = std::snprintf(msg, (size_t)len, "the matrix of %d unknowns needs %.3g GB", n, need / 1e9);
    if (used < 0 || used >= len) return;
    if (spread)
        used += std::snprintf(msg + used, (size_t)(len - used), ", %.3g GB on each of %d processes,",
                              share_bytes(n, s_size) / 1e9, s_size);
    if (used >= len) return;
    used += std::snprintf(msg + used, (size_t)(len - used), " and could not be allocated");
    if (used >= len || !(s_budget > 0)) return;
    // The fewest processes whose largest share fits the smallest process's room.
    int p = std::max(1, (int)std::ceil(need / s_budget));
    while (p < 1 << 20 && share_bytes(n, p) > s_budget) p++;
    std::snprintf(msg + used, (size_t)(len - used), "; %d processes with %.3g GB each would do", p, s_budget / 1e9);
}

int dist_solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
                    std::complex<double>* src_cur, SolveMonitor* monitor) {
    gauss_init();
    const auto t_fill = std::chrono::steady_clock::now();
    const Ports pt = line_ports(model, mesh.nunk);
    const std::vector<cd> Y = port_admittance(model, mesh, pt, 2 * PI * f / C0);
    const int n = pt.order;
    if (n <= 0) return solve_freq(model, mesh, f, cur, sol, src_cur, monitor);

    Grid g(s_size);
    const int nb = block_size(n, g.nprow, g.npcol), zero = 0, one = 1;
    const int mloc = numroc_(&n, &nb, &g.myrow, &zero, &g.nprow);
    const int nloc = numroc_(&n, &nb, &g.mycol, &zero, &g.npcol);
    const int lld = std::max(1, mloc);
    Buffer<cd> A = alloc_zero<cd>((std::size_t)lld * (std::size_t)nloc);
    Buffer<cd> b = A ? alloc_zero<cd>((std::size_t)lld) : nullptr;
    Buffer<int> piv = b ? alloc_zero<int>((std::size_t)mloc + nb) : nullptr;
    std::vector<cd> rhs((std::size_t)n, 0.0);
    // Before any process starts its share of the work, all agree that all have their memory.
    if (!all_ok(A && b && piv)) return SOLVE_NOMEM;
    if (monitor) {
        monitor->n = n;
        monitor->done = 0;
        monitor->stage = STAGE_FILL;
    }
    const MatrixSlots slots = block_slots(A.get(), n, nb, g, lld);
    if (!all_ok(solve_assemble(model, mesh, f, pt, Y, slots, rhs.data(), monitor) == SOLVE_OK)) return SOLVE_NOMEM;
    // The right-hand side is a one-column matrix held by the first process column.
    std::vector<std::ptrdiff_t> brow((std::size_t)n, -1);
    if (g.mycol == 0)
        for (int i = 0; i < n; i++) brow[(std::size_t)i] = local_row(i, nb, g);
    for (int i = 0; i < n; i++)
        if (brow[(std::size_t)i] >= 0) b[brow[(std::size_t)i]] = rhs[(std::size_t)i];

    const auto t_factor = std::chrono::steady_clock::now();
    if (monitor) {
        monitor->fill_s = seconds_since(t_fill);
        monitor->done = 0;
        monitor->stage = STAGE_FACTOR;
    }
    int desca[9], descb[9], info = 0;
    descinit_(desca, &n, &n, &nb, &nb, &zero, &zero, &g.ctxt, &lld, &info);
    descinit_(descb, &n, &one, &nb, &nb, &zero, &zero, &g.ctxt, &lld, &info);
    // The library's own threads take this process's share of the processors.
    openblas_set_num_threads(par_threads());
    pzgetrf_(&n, &n, A.get(), &one, &one, desca, piv.get(), &info);
    MPI_Allreduce(MPI_IN_PLACE, &info, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    // The factors are of Z's transpose: solving with their transpose solves Z x = b.
    if (info == 0) pzgetrs_("T", &n, &one, A.get(), &one, &one, desca, piv.get(), b.get(), &one, &one, descb, &info, 1);
    openblas_set_num_threads(1);
    if (monitor) {
        monitor->factor_s = seconds_since(t_factor);
        monitor->stage = STAGE_IDLE;
    }
    if (info != 0) return SOLVE_SINGULAR;

    // Each entry of the solution is held by one process; a sum hands every process all of them.
    std::vector<cd> x((std::size_t)n, 0.0);
    for (int i = 0; i < n; i++)
        if (brow[(std::size_t)i] >= 0) x[(std::size_t)i] = b[brow[(std::size_t)i]];
    MPI_Allreduce(MPI_IN_PLACE, x.data(), 2 * n, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    for (const cd& v : x)
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) return SOLVE_SINGULAR;
    solve_feed(model, mesh, f, pt, Y, x.data(), cur, sol, src_cur);
    return SOLVE_OK;
}

namespace {
struct PointMsg {
    int rc;
    FreqSolution sol;
};
}  // namespace

void dist_send_point(int rc, const FreqSolution& sol) {
    PointMsg m{rc, sol};
    MPI_Send(&m, (int)sizeof m, MPI_BYTE, 0, 0, MPI_COMM_WORLD);
}

int dist_recv_point(int from, FreqSolution& sol) {
    PointMsg m{};
    MPI_Recv(&m, (int)sizeof m, MPI_BYTE, from, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    sol = m.sol;
    return m.rc;
}

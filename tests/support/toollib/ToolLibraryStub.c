/* Stand-in for the external tool libraries: records how it was called. */
#include <stdint.h>

/* Counts calls to both entry points together and keeps the latest arguments; ShowPsiEditor sets
   only the first two slots, so the other four keep what an earlier call left. */
static int g_calls;
static uint32_t g_args[6];

void ShowPsiEditor(uint32_t ip, int32_t kind)
{
    ++g_calls;
    g_args[0] = ip;
    g_args[1] = (uint32_t)kind;
}

void Show_NonLinear_Linear_V1_Dlg(uint32_t mode, uint32_t ip, uint32_t port, uint8_t a, uint8_t b, uint8_t c)
{
    ++g_calls;
    g_args[0] = mode;
    g_args[1] = ip;
    g_args[2] = port;
    g_args[3] = a;
    g_args[4] = b;
    g_args[5] = c;
}

int StubCallCount(void) { return g_calls; }
uint32_t StubArg(int i) { return (i >= 0 && i < 6) ? g_args[i] : 0; }

#include "model/msg.h"

#include <cstdarg>
#include <cstdio>

int model_msg(char* msg, int msglen, const char* fmt, ...) {
    if (!msg || msglen <= 0) return -1;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, (size_t)msglen, fmt, ap);
    va_end(ap);
    for (char* p = msg; *p; p++)
        if ((unsigned char)*p < 32 || *p == 127) *p = '?';
    return -1;
}

// One-line messages of the model readers.
#pragma once

// printf-style into msg (size msglen), truncated; control characters that would break the
// line (from quoted tokens or binary input) are shown as '?'. Always returns -1.
int model_msg(char* msg, int msglen, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

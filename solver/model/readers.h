// The two model readers behind model_read.
#pragma once
#include <cstdio>

#include "model/model.h"

// 1 when the file is a NEC-2 deck (by its name ending or its first card); f is rewound.
int model_is_nec(const char* path, FILE* f);
// NEC-2 card reader; 0, or -1 with a line-numbered message.
int read_nec(FILE* f, Model& m, char* msg, int msglen);
// Native .ant reader; 0, or -1 with a line-numbered message.
int read_native(FILE* f, Model& m, char* msg, int msglen);

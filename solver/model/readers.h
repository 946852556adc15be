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

// The words the readers act on, so that a check can hold other lists of them (the editor's
// colouring) to the readers: the i-th keyword of the native language and the i-th card the NEC-2
// reader takes into the model (comment, symbol and end cards aside), or null past the last.
const char* native_keyword(int i);
const char* nec_card_name(int i);

// Runs a statement that must end the program through the error path, in a
// child process, and checks the error code it recorded and exited with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/error_state.h"

inline void PrintErrorValueAtExit() { fprintf(stderr, "error value %g\n", ErrorValue); }

#define EXPECT_ENDS_WITH_ERROR(statement, code)       \
    EXPECT_EXIT(                                      \
        {                                             \
            atexit(PrintErrorValueAtExit);            \
            statement;                                \
            fprintf(stderr, "the program went on\n"); \
            exit(1);                                  \
        },                                            \
        ::testing::ExitedWithCode(code), "error value " #code "\n")

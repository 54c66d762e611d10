// The call thunk: pushes six 32-bit arguments, calls the procedure and reports
// what a stdcall caller would see on its side (the stack pointer after the return,
// the callee-saved registers). One assembly file per machine defines it.
#pragma once

#include <windows.h>

#include <cstdint>

// stackOffset: ESP after the return minus ESP before the pushes (0 when the callee
// removed its 24 bytes); registersKept: 1 when EBX, ESI, EDI and EBP came back as
// they went in.
extern "C" std::int32_t tb_call_six(FARPROC procedure, const std::uint32_t* arguments, std::int32_t* stackOffset,
                                    std::uint32_t* registersKept);

// The call thunk: passes the host's six arguments as the machine's convention has
// them, calls the procedure and reports what the caller sees on its side (the stack
// pointer after the return, the callee-saved registers). One assembly file per
// machine defines it: call_thunk_i386.cpp (stdcall: six pushes, the callee removes
// them) and call_thunk_x86_64.cpp (RCX, RDX, R8, R9, then the stack above 32 bytes
// of shadow space; the caller removes them).
#pragma once

#include <windows.h>

#include <cstdint>

// arguments: six values of the machine's width. stackOffset: the stack pointer after
// the return minus where it was right before the call's arguments were pushed
// (i386) or right at the call (x86-64); 0 when the callee kept its side.
// registersKept: 1 when every callee-saved register came back as it went in: EBX,
// ESI, EDI and EBP on i386; RBX, RBP, RDI, RSI, R12 to R15 and XMM6 to XMM15 on x86-64.
extern "C" std::int32_t tb_call_six(FARPROC procedure, const std::uintptr_t* arguments, std::int32_t* stackOffset,
                                    std::uint32_t* registersKept);

// The x86-64 call thunk (call_thunk.h): the host's call in the one convention that
// x86-64 Windows has.
#include "tests/wine/harness/call_thunk.h"

// The first four arguments go in RCX, RDX, R8 and R9, the fifth and sixth on the stack
// above the 32 bytes of shadow space that the callee may use; the stack is 16-byte
// aligned at the call and the caller removes everything. The callee-saved registers
// are loaded with markers and compared on return. Each call keeps a record of its own
// in its frame (the previous record, the stack pointer at the call, the two out
// pointers), found again through tb_current_call rather than through a register that
// the callee might break; calls nest when a procedure's box runs a loop that calls
// another procedure.
//
// Frame below the eight pushes, from the stack pointer at the call:
//   0 shadow space, 32 and 40 the fifth and sixth arguments, 48 the record (32 bytes),
//   80 XMM6 to XMM15 as the caller had them (160 bytes), 240 padding.
asm(R"(
    .data
    .balign 16
tb_xmm_markers:
    .quad 0x5ee5c0de00000006, 0x5ee5f10a00000006
    .quad 0x5ee5c0de00000007, 0x5ee5f10a00000007
    .quad 0x5ee5c0de00000008, 0x5ee5f10a00000008
    .quad 0x5ee5c0de00000009, 0x5ee5f10a00000009
    .quad 0x5ee5c0de0000000a, 0x5ee5f10a0000000a
    .quad 0x5ee5c0de0000000b, 0x5ee5f10a0000000b
    .quad 0x5ee5c0de0000000c, 0x5ee5f10a0000000c
    .quad 0x5ee5c0de0000000d, 0x5ee5f10a0000000d
    .quad 0x5ee5c0de0000000e, 0x5ee5f10a0000000e
    .quad 0x5ee5c0de0000000f, 0x5ee5f10a0000000f
    .balign 8
tb_current_call: .quad 0

    .text
    .globl tb_call_six
    .seh_proc tb_call_six
tb_call_six:
    push %rbp
    .seh_pushreg %rbp
    push %rbx
    .seh_pushreg %rbx
    push %rdi
    .seh_pushreg %rdi
    push %rsi
    .seh_pushreg %rsi
    push %r12
    .seh_pushreg %r12
    push %r13
    .seh_pushreg %r13
    push %r14
    .seh_pushreg %r14
    push %r15
    .seh_pushreg %r15
    sub $248, %rsp
    .seh_stackalloc 248
    movdqa %xmm6, 80(%rsp)
    .seh_savexmm %xmm6, 80
    movdqa %xmm7, 96(%rsp)
    .seh_savexmm %xmm7, 96
    movdqa %xmm8, 112(%rsp)
    .seh_savexmm %xmm8, 112
    movdqa %xmm9, 128(%rsp)
    .seh_savexmm %xmm9, 128
    movdqa %xmm10, 144(%rsp)
    .seh_savexmm %xmm10, 144
    movdqa %xmm11, 160(%rsp)
    .seh_savexmm %xmm11, 160
    movdqa %xmm12, 176(%rsp)
    .seh_savexmm %xmm12, 176
    movdqa %xmm13, 192(%rsp)
    .seh_savexmm %xmm13, 192
    movdqa %xmm14, 208(%rsp)
    .seh_savexmm %xmm14, 208
    movdqa %xmm15, 224(%rsp)
    .seh_savexmm %xmm15, 224
    .seh_endprologue

    mov tb_current_call(%rip), %rax
    mov %rax, 48(%rsp)
    mov %rsp, 56(%rsp)
    mov %r8, 64(%rsp)
    mov %r9, 72(%rsp)
    lea 48(%rsp), %rax
    mov %rax, tb_current_call(%rip)

    mov %rcx, %rax
    mov 32(%rdx), %r10
    mov %r10, 32(%rsp)
    mov 40(%rdx), %r10
    mov %r10, 40(%rsp)
    mov (%rdx), %rcx
    mov 16(%rdx), %r8
    mov 24(%rdx), %r9
    mov 8(%rdx), %rdx

    movabs $0x5ee5eb005ee5eb00, %rbx
    movabs $0x5ee5eb905ee5eb90, %rbp
    movabs $0x5ee5ed105ee5ed10, %rdi
    movabs $0x5ee5e5105ee5e510, %rsi
    movabs $0x5ee5a1205ee5a120, %r12
    movabs $0x5ee5a1305ee5a130, %r13
    movabs $0x5ee5a1405ee5a140, %r14
    movabs $0x5ee5a1505ee5a150, %r15
    movdqa tb_xmm_markers+0(%rip), %xmm6
    movdqa tb_xmm_markers+16(%rip), %xmm7
    movdqa tb_xmm_markers+32(%rip), %xmm8
    movdqa tb_xmm_markers+48(%rip), %xmm9
    movdqa tb_xmm_markers+64(%rip), %xmm10
    movdqa tb_xmm_markers+80(%rip), %xmm11
    movdqa tb_xmm_markers+96(%rip), %xmm12
    movdqa tb_xmm_markers+112(%rip), %xmm13
    movdqa tb_xmm_markers+128(%rip), %xmm14
    movdqa tb_xmm_markers+144(%rip), %xmm15
    call *%rax

    # EAX holds the result; ECX the stack offset, EDX whether the registers were kept.
    mov tb_current_call(%rip), %r10
    mov %rsp, %rcx
    sub 8(%r10), %rcx
    mov $1, %edx
    movabs $0x5ee5eb005ee5eb00, %r11
    cmp %r11, %rbx
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5eb905ee5eb90, %r11
    cmp %r11, %rbp
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5ed105ee5ed10, %r11
    cmp %r11, %rdi
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5e5105ee5e510, %r11
    cmp %r11, %rsi
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5a1205ee5a120, %r11
    cmp %r11, %r12
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5a1305ee5a130, %r11
    cmp %r11, %r13
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5a1405ee5a140, %r11
    cmp %r11, %r14
    je 1f
    xor %edx, %edx
1:  movabs $0x5ee5a1505ee5a150, %r11
    cmp %r11, %r15
    je 1f
    xor %edx, %edx
1:
    # All sixteen bytes of each XMM register against its marker.
    .irp n, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    movdqa %xmm\n, %xmm0
    pcmpeqb tb_xmm_markers+(\n-6)*16(%rip), %xmm0
    pmovmskb %xmm0, %r11d
    cmp $0xffff, %r11d
    je 1f
    xor %edx, %edx
1:
    .endr

    # Back to this call's frame, wherever the callee left the stack pointer.
    lea -48(%r10), %rsp
    mov 0(%r10), %r11
    mov %r11, tb_current_call(%rip)
    mov 16(%r10), %r11
    mov %ecx, (%r11)
    mov 24(%r10), %r11
    mov %edx, (%r11)

    movdqa 80(%rsp), %xmm6
    movdqa 96(%rsp), %xmm7
    movdqa 112(%rsp), %xmm8
    movdqa 128(%rsp), %xmm9
    movdqa 144(%rsp), %xmm10
    movdqa 160(%rsp), %xmm11
    movdqa 176(%rsp), %xmm12
    movdqa 192(%rsp), %xmm13
    movdqa 208(%rsp), %xmm14
    movdqa 224(%rsp), %xmm15
    add $248, %rsp
    pop %r15
    pop %r14
    pop %r13
    pop %r12
    pop %rsi
    pop %rdi
    pop %rbx
    pop %rbp
    ret
    .seh_endproc
)");

// The i386 call thunk (call_thunk.h): the host's stdcall call.
#include "tests/wine/harness/call_thunk.h"

// The call goes through assembly so that the stack pointer can be read before the
// six pushes and after the return, exactly where the host would see it. The
// callee-saved registers are loaded with markers and compared on return. The saved
// values live in memory, not in a register that the callee might break.
asm(R"(
    .data
tb_saved_esp: .long 0
tb_saved_ebp: .long 0
    .text
    .globl _tb_call_six
_tb_call_six:
    push %ebp
    mov %esp, %ebp
    push %ebx
    push %esi
    push %edi
    mov 12(%ebp), %edx
    mov %esp, tb_saved_esp
    mov %ebp, tb_saved_ebp
    pushl 20(%edx)
    pushl 16(%edx)
    pushl 12(%edx)
    pushl 8(%edx)
    pushl 4(%edx)
    pushl (%edx)
    mov 8(%ebp), %eax
    mov $0x5ee5eb00, %ebx
    mov $0x5ee5e510, %esi
    mov $0x5ee5ed10, %edi
    call *%eax
    mov %esp, %ecx
    sub tb_saved_esp, %ecx
    mov $1, %edx
    cmp $0x5ee5eb00, %ebx
    je 1f
    xor %edx, %edx
1:  cmp $0x5ee5e510, %esi
    je 2f
    xor %edx, %edx
2:  cmp $0x5ee5ed10, %edi
    je 3f
    xor %edx, %edx
3:  cmp tb_saved_ebp, %ebp
    je 4f
    xor %edx, %edx
4:  mov tb_saved_esp, %esp
    mov tb_saved_ebp, %ebp
    mov 16(%ebp), %ebx
    mov %ecx, (%ebx)
    mov 20(%ebp), %ebx
    mov %edx, (%ebx)
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret
)");

// Windows build only. The runtime's DLL start-up runs a pseudo-relocation pass before
// DllMain: it patches references to data imported from other DLLs without dllimport.
// The DLL is linked with --disable-auto-import and --disable-runtime-pseudo-reloc, so
// the linker refuses to make any, and the pass would walk an empty list. This empty
// pass keeps the runtime's relocator, about 3 KiB of code, tables and texts, out of
// the DLL; the start-up itself stays the runtime's.
extern "C" void _pei386_runtime_relocator() {}

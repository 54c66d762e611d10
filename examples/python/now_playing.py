"""now_playing.py: what Winamp is playing, through Tinderbolt.dll, with ctypes.

Run it from the release's folder layout (the DLL two folders up). A 32-bit Python
loads Tinderbolt.dll, a 64-bit one x64/Tinderbolt.dll: a process loads only DLLs of
its own width. It makes the load handshake as a current host does, so that texts
come back as UTF-8 in a buffer of 4096 bytes.
"""
import ctypes
import os
import struct
import sys
from ctypes import wintypes

RETURN_VALUE = 3
CAPACITY = 4096


class LOADINFO(ctypes.Structure):
    _fields_ = [("mVersion", wintypes.DWORD), ("mHwnd", wintypes.HWND), ("mKeep", wintypes.BOOL),
                ("mUnicode", wintypes.BOOL), ("mBeta", wintypes.DWORD), ("mBytes", wintypes.DWORD)]


release = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
width = "x64" if struct.calcsize("P") == 8 else ""
tinderbolt = ctypes.WinDLL(os.path.join(release, width, "Tinderbolt.dll"))  # stdcall

# Version 7.85: the major number in the low word, the minor in the high word.
tinderbolt.LoadDll.argtypes = [ctypes.POINTER(LOADINFO)]
tinderbolt.LoadDll.restype = None
tinderbolt.LoadDll(ctypes.byref(LOADINFO(mVersion=7 | 85 << 16, mBytes=CAPACITY)))


def call(name, text=""):
    """The text that a procedure gives back, or "" when it gives none."""
    procedure = getattr(tinderbolt, name)
    procedure.argtypes = [wintypes.HWND, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t,
                          ctypes.c_size_t]
    procedure.restype = ctypes.c_int
    data = ctypes.create_string_buffer(text.encode("utf-8"), CAPACITY)
    if procedure(None, 0, data, 0, 0, 0) != RETURN_VALUE:
        return ""
    return data.value.decode("utf-8", errors="replace")


def minutes(milliseconds):
    seconds = int(milliseconds or 0) // 1000
    return "%d:%02d" % (seconds // 60, seconds % 60)


# IsPlayerRunning asks without a message box; the others would show one with no player.
if call("IsPlayerRunning") != "1":
    print("Winamp is not running.")
    sys.exit(1)
length = call("GetTrackLengthMs")
print("Now playing: %s (%s%s)" % (call("GetPlayingTitle"), minutes(call("GetTrackPosMs")),
                                  " of " + minutes(length) if length else ""))

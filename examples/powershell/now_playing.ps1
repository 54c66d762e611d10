# now_playing.ps1: what Winamp is playing, through Tinderbolt.dll, from PowerShell.
#
# Run it from the release's folder layout (the DLL two folders up). A 64-bit PowerShell
# loads x64\Tinderbolt.dll, a 32-bit one (%SystemRoot%\SysWOW64\WindowsPowerShell\v1.0\
# powershell.exe) Tinderbolt.dll. It makes the load handshake as a current host does,
# so that texts come back as UTF-8 in a buffer of 4096 bytes.
$release = Split-Path -Parent (Split-Path -Parent $PSScriptRoot)
$dll = if ([Environment]::Is64BitProcess) { Join-Path $release 'x64\Tinderbolt.dll' } else { Join-Path $release 'Tinderbolt.dll' }

Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class Tinderbolt {
    [StructLayout(LayoutKind.Sequential)]
    public struct LOADINFO {
        public uint mVersion; public IntPtr mHwnd; public int mKeep; public int mUnicode; public uint mBeta; public uint mBytes;
    }
    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    delegate int Procedure(IntPtr owner, UIntPtr unused2, byte[] data, UIntPtr unused4, UIntPtr unused5, UIntPtr unused6);
    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    delegate void Handshake(ref LOADINFO loadInfo);

    [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
    static extern IntPtr LoadLibraryW(string path);
    [DllImport("kernel32", CharSet = CharSet.Ansi, BestFitMapping = false)]
    static extern IntPtr GetProcAddress(IntPtr module, string name);

    const int Capacity = 4096;
    static IntPtr module;

    static T Find<T>(string name) {
        IntPtr address = GetProcAddress(module, name);
        if (address == IntPtr.Zero) throw new EntryPointNotFoundException(name);
        return Marshal.GetDelegateForFunctionPointer<T>(address);
    }

    public static void Load(string path) {
        module = LoadLibraryW(path);
        if (module == IntPtr.Zero) throw new DllNotFoundException(path);
        // Version 7.85: the major number in the low word, the minor in the high word.
        var info = new LOADINFO { mVersion = 7 | 85 << 16, mBytes = Capacity };
        Find<Handshake>("LoadDll")(ref info);
    }

    // The text that a procedure gives back, or "" when it gives none.
    public static string Call(string name) {
        var data = new byte[Capacity];
        if (Find<Procedure>(name)(IntPtr.Zero, UIntPtr.Zero, data, UIntPtr.Zero, UIntPtr.Zero, UIntPtr.Zero) != 3) return "";
        int length = Array.IndexOf(data, (byte)0);
        return Encoding.UTF8.GetString(data, 0, length < 0 ? data.Length : length);
    }
}
'@

function Minutes([string]$milliseconds) {
    $seconds = [math]::Floor([long]('0' + $milliseconds) / 1000)
    '{0}:{1:00}' -f [math]::Floor($seconds / 60), ($seconds % 60)
}

[Tinderbolt]::Load($dll)
# IsPlayerRunning asks without a message box; the others would show one with no player.
if ([Tinderbolt]::Call('IsPlayerRunning') -ne '1') { 'Winamp is not running.'; exit 1 }
$length = [Tinderbolt]::Call('GetTrackLengthMs')
$times = if ($length) { "$(Minutes ([Tinderbolt]::Call('GetTrackPosMs'))) of $(Minutes $length)" } else { Minutes ([Tinderbolt]::Call('GetTrackPosMs')) }
"Now playing: $([Tinderbolt]::Call('GetPlayingTitle')) ($times)"

// WaitForChange as a host's asynchronous call runs it (a thread of its own, the owner a
// window of the calling thread, a parameters buffer): the time from a change to the
// wait's answer, and the CPU time that the process spends while a wait sees no change.
#pragma once

#include "benchmarks/wine/timing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

typedef int(WINAPI* WaitProcedure)(HWND, HWND, char*, char*, BOOL, BOOL);

struct TimedWait {
    WaitProcedure procedure;
    HWND owner;
    std::vector<char> data, parameters;
    int result;
    double answeredAt;
};

inline DWORD WINAPI RunTimedWait(void* parameter) {
    TimedWait& wait = *static_cast<TimedWait*>(parameter);
    wait.result = wait.procedure(wait.owner, nullptr, wait.data.data(), wait.parameters.data(), FALSE, FALSE);
    wait.answeredAt = Seconds();
    return 0;
}

inline HANDLE StartTimedWait(TimedWait& wait, HMODULE library, HWND owner, const char* data) {
    wait.procedure = reinterpret_cast<WaitProcedure>(reinterpret_cast<void*>(GetProcAddress(library, "WaitForChange")));
    wait.owner = owner;
    wait.data.assign(10240, '\0');
    wait.parameters.assign(10240, '\0');
    std::memcpy(wait.data.data(), data, std::strlen(data) + 1);
    wait.result = 0;
    return wait.procedure == nullptr ? nullptr : CreateThread(nullptr, 0, RunTimedWait, &wait, 0, nullptr);
}

inline double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Times changes waits, each made by change(i) 1.5 s after its wait began, and the CPU over
// idleSeconds of a wait without a change; prints both. False when a wait did not report.
inline bool TimeWaits(HMODULE library, const char* source, void (*change)(int), int changes, int idleSeconds) {
    HWND owner = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::vector<double> latencies;
    for (int i = 0; i < changes; ++i) {
        TimedWait wait;
        HANDLE thread = StartTimedWait(wait, library, owner, "60 np.changed {title}");
        if (thread == nullptr) return false;
        Sleep(1500);
        double changedAt = Seconds();
        change(i);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        if (wait.result != 2) {
            std::fprintf(stderr, "WaitForChange answered %d to change %d of %s\n", wait.result, i, source);
            return false;
        }
        latencies.push_back(wait.answeredAt - changedAt);
    }
    double worst = 0;
    for (double latency : latencies) worst = latency > worst ? latency : worst;

    TimedWait idle;
    HANDLE thread = StartTimedWait(idle, library, owner, "86400 np.changed {title}");
    if (thread == nullptr) return false;
    Sleep(1000);
    double cpuBefore = ProcessCpuSeconds(), wallBefore = Seconds();
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    double cpu = ProcessCpuSeconds() - cpuBefore, wall = Seconds() - wallBefore;
    reinterpret_cast<WaitProcedure>(reinterpret_cast<void*>(GetProcAddress(library, "StopWaiting")))(
        owner, nullptr, nullptr, nullptr, FALSE, FALSE);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    BeginSection((std::string("The waits: ") + source).c_str());
    std::printf(
        "WaitForChange `60 np.changed {title}` on a thread of its own, as a host's asynchronous call runs it; "
        "each change 1.5 s after its wait began.\n\n");
    std::printf("| wait | figure |\n|---|---|\n");
    std::printf("| from a change to the answer, %d changes | median %.3f s, worst %.3f s |\n", changes,
                Median(latencies), worst);
    std::printf("| CPU time of the waiting process, %.0f s without a change | %.3f s, %.2f%% of one core |\n", wall,
                cpu, 100 * cpu / wall);
    EndSection();
    DestroyWindow(owner);
    return idle.result == 1;
}

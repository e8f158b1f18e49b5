#include "platform/crash/crash_handlers.h"

#include "platform/crash/crash_process.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <memory>
#include <new>
#include <ucontext.h>
#include <unistd.h>

namespace zyn::platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the report's formatting, the unwinder and the symbol lookup.
constexpr size_t kSignalStackBytes = 128 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};

// Bytes asked of the operator new that is failing on this thread; read by
// the new handler, which gets no argument.
thread_local size_t t_requested_size = 0;

// The alternate signal stack of one thread, removed before its memory goes.
struct SignalStack {
    std::unique_ptr<char[]> memory;

    ~SignalStack()
    {
        if (!memory)
            return;
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
    }
};
thread_local SignalStack t_signal_stack;

MemoryAccess access_from_context(const void* context)
{
#if defined(__x86_64__)
    // The page-fault error code: bit 1 set for a write, bit 4 for an instruction fetch.
    const auto* uc = static_cast<const ucontext_t*>(context);
    const long error = uc->uc_mcontext.gregs[REG_ERR];
    if (error & 0x10)
        return MemoryAccess::kExecute;
    if (error & 0x2)
        return MemoryAccess::kWrite;
#else
    (void)context;
#endif
    return MemoryAccess::kRead;
}

uint64_t instruction_from_context(const void* context)
{
#if defined(__x86_64__)
    return static_cast<uint64_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uint64_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void on_fatal_signal(int signal_number, siginfo_t* info, void* context)
{
    CrashInfo crash;
    crash.cause = classify_signal(signal_number, info->si_code);
    crash.signal_number = signal_number;
    if (signal_number == SIGSEGV || signal_number == SIGBUS) {
        crash.fault_address = reinterpret_cast<uint64_t>(info->si_addr);
        crash.access = access_from_context(context);
    }
    crash.instruction_address = instruction_from_context(context);
    if (CrashCallback callback = g_callback.load())
        callback(crash);
    // No reporter: let the system end the process as it would have.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    end_process_now(128 + signal_number);
}

[[noreturn]] void on_terminate()
{
    CrashInfo crash;
    crash.cause = std::current_exception() ? CrashCause::kUncaughtException : CrashCause::kTerminate;
    if (CrashCallback callback = g_callback.load())
        callback(crash);
    end_process_now(1);
}

void on_out_of_memory()
{
    CrashInfo crash;
    crash.cause = CrashCause::kOutOfMemory;
    crash.requested_size = t_requested_size;
    if (CrashCallback callback = g_callback.load())
        callback(crash);
    end_process_now(1);
}

}  // namespace

CrashCause classify_signal(int signal_number, int signal_code)
{
    switch (signal_number) {
    case SIGSEGV:
        return CrashCause::kAccessViolation;
    case SIGBUS:
        return signal_code == BUS_ADRALN ? CrashCause::kMisalignedAccess : CrashCause::kPageError;
    case SIGFPE:
        switch (signal_code) {
        case FPE_INTDIV:
            return CrashCause::kIntDivideByZero;
        case FPE_INTOVF:
            return CrashCause::kIntOverflow;
        case FPE_FLTDIV:
            return CrashCause::kFloatDivideByZero;
        case FPE_FLTOVF:
            return CrashCause::kFloatOverflow;
        case FPE_FLTUND:
            return CrashCause::kFloatUnderflow;
        case FPE_FLTRES:
            return CrashCause::kFloatInexact;
        case FPE_FLTSUB:
            return CrashCause::kFloatSubscript;
        default:
            return CrashCause::kFloatInvalid;
        }
    case SIGILL:
        return (signal_code == ILL_PRVOPC || signal_code == ILL_PRVREG) ? CrashCause::kPrivilegedInstruction
                                                                        : CrashCause::kIllegalInstruction;
    default:
        return CrashCause::kAbort;
    }
}

const char* fatal_signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void enable_crash_signal_stack_for_thread()
{
    if (t_signal_stack.memory)
        return;
    t_signal_stack.memory.reset(new char[kSignalStackBytes]);
    stack_t stack{};
    stack.ss_sp = t_signal_stack.memory.get();
    stack.ss_size = kSignalStackBytes;
    if (sigaltstack(&stack, nullptr) != 0)
        t_signal_stack.memory.reset();
}

bool install_crash_handlers(CrashCallback callback)
{
    // backtrace() loads the unwinder on its first call, which allocates:
    // do that now rather than inside a signal handler.
    void* warm_up[2];
    (void)backtrace(warm_up, 2);
    prepare_crash_process_info();
    enable_crash_signal_stack_for_thread();

    g_callback.store(callback);
    bool installed = true;
    for (int signal_number : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = on_fatal_signal;
        // SA_NODEFER: a fault inside the report comes back to the reporter
        // instead of killing the process with the report half written.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        if (sigaction(signal_number, &action, nullptr) != 0)
            installed = false;
    }
    // A file-size limit makes a write fail with EFBIG, which the file writers
    // report and survive, instead of ending the process with the file half written.
    signal(SIGXFSZ, SIG_IGN);
    std::set_terminate(on_terminate);
    std::set_new_handler(on_out_of_memory);
    return installed;
}

void end_process_now(int exit_code) { _exit(exit_code); }

}  // namespace zyn::platform

namespace zyn::platform {

// The replaceable global allocation functions, so that the new handler learns
// how many bytes were asked for. The whole family is replaced, every form of
// new with its matching delete, so memory from any form (the nothrow new of
// std::stable_sort's buffer, new[], the aligned forms) goes back to the
// allocator it came from, with or without a sanitizer's allocator beneath.
namespace {

// The new handler is asked for room until the memory comes or there is no
// handler (the standard's contract: then bad_alloc).
void* allocate_or_handle(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    for (;;) {
        void* memory = nullptr;
        if (alignment <= alignof(std::max_align_t))
            memory = std::malloc(size);
        else if (posix_memalign(&memory, alignment, size) != 0)
            memory = nullptr;
        if (memory)
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        platform::t_requested_size = size;
        handler();
    }
}

void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return allocate_or_handle(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kPlainAlignment = alignof(std::max_align_t);

}  // namespace

}  // namespace zyn::platform

void* operator new(std::size_t size) { return zyn::platform::allocate_or_handle(size, zyn::platform::kPlainAlignment); }
void* operator new[](std::size_t size)
{
    return zyn::platform::allocate_or_handle(size, zyn::platform::kPlainAlignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return zyn::platform::allocate_or_null(size, zyn::platform::kPlainAlignment);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return zyn::platform::allocate_or_null(size, zyn::platform::kPlainAlignment);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return zyn::platform::allocate_or_handle(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return zyn::platform::allocate_or_handle(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zyn::platform::allocate_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return zyn::platform::allocate_or_null(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

// Machine facts and scheduling: processor count, priorities and the power supply.
#pragma once

namespace trakona::platform {

// Number of logical processors the process may run on (at least 1 when the system reports any;
// 0 when it reports nothing usable).
int logicalProcessors();

// Process class: Normal keeps nice 0, Idle moves the process to nice 19.
enum class ProcessClass { Normal, Idle };
// Thread priority of the calling thread: Normal leaves it, Lowest raises its nice level by 10
// (capped at 19), Idle moves it to the SCHED_IDLE policy, which only runs when nothing else wants
// the processor. Without privileges a priority can only be lowered; failures are ignored.
enum class ThreadPriority { Normal, Lowest, Idle };
void setProcessClass(ProcessClass c);
void setThreadPriority(ThreadPriority p);

// State of the mains supply as the kernel's power-supply class reports it. Online when any mains
// supply is online or when the machine has no battery at all; Unknown when nothing can be read.
enum class AcLine { Online, Offline, Unknown };
AcLine acLineStatus(const char* powerSupplyRoot = "/sys/class/power_supply");

} // namespace trakona::platform

target_sources(nebulka_core PRIVATE
  platform/ManualResetEvent.cpp
  platform/WorkerThread.cpp
  platform/System.cpp
  platform/SafeFile.cpp
  platform/CpuLevel.cpp
  platform/WorkerPool.h
)

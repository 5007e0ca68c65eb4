target_sources(nebulka_core PRIVATE
  image/SampleBuffer.cpp
  image/Extensions.cpp
  image/Loader.cpp
  image/FitsReader.cpp
  image/FitsWriter.cpp
  image/SerReader.cpp
  image/RawLoader.cpp
  image/Synth.cpp
)

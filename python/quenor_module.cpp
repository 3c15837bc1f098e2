// quenor._quenor: the Python module's bindings to libquenor's C interface (api/quenor.h). The
// package (python/quenor/__init__.py) builds the user's functions on these. The interpreter lock
// is let go while a sound is made, so threads make sounds at once.
#include <pybind11/pybind11.h>

#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quenor.h"

namespace py = pybind11;

namespace {

// The library's result as an exception with its text; QUENOR_WARNING is no exception.
void check(int code) {
  if (code < 0) throw py::value_error(quenor_error_text(code));
}

py::bytes takeBytes(void* memory, size_t size) {
  py::bytes bytes(static_cast<const char*>(memory), size);
  quenor_free(memory);
  return bytes;
}

std::string bytesOf(const py::bytes& b) { return std::string(b); }

// (code, bytes): the bytes handed out on success and with a warning.
py::tuple result(int code, void* memory, size_t size) {
  check(code);
  return py::make_tuple(code, takeBytes(memory, size));
}

int renderWithFiles(const std::string& preset, int rate, int channels, int bits,
                    const std::vector<std::pair<std::string, std::string>>& files, void** wav,
                    size_t* size) {
  const std::unique_ptr<quenor_patch, decltype(&quenor_patch_free)> patch(quenor_patch_new(),
                                                                          quenor_patch_free);
  if (!patch) return QUENOR_E_NO_MEMORY;
  int code = quenor_patch_set_output(patch.get(), rate, channels, bits);
  if (code == QUENOR_OK) code = quenor_patch_load(patch.get(), preset.data(), preset.size());
  for (const auto& [name, bytes] : files)
    if (code == QUENOR_OK)
      code = quenor_patch_add_sound_file(patch.get(), name.c_str(), bytes.data(), bytes.size());
  return code == QUENOR_OK ? quenor_patch_render(patch.get(), wav, size) : code;
}

}  // namespace

PYBIND11_MODULE(_quenor, m) {
  m.doc() = "Bindings to libquenor's C interface; use the quenor package's functions.";
  m.attr("WARNING") = static_cast<int>(QUENOR_WARNING);
  m.def("version", [] { return std::string(quenor_version()); });
  m.def("error_text", [](int code) { return std::string(quenor_error_text(code)); });
  m.def("render", [](const py::bytes& preset, int rate, int channels, int bits) {
    const std::string in = bytesOf(preset);
    void* wav = nullptr;
    size_t size = 0;
    int code;
    {
      py::gil_scoped_release unlocked;
      code = quenor_render_preset_as(in.data(), in.size(), rate, channels, bits, &wav, &size);
    }
    return result(code, wav, size);
  });
  // As render, with sound files given as (name, bytes): made on a patch handle, which takes
  // the files by the names its File oscillators give.
  m.def("render_with_files", [](const py::bytes& preset, int rate, int channels, int bits,
                                const std::vector<std::pair<std::string, py::bytes>>& files) {
    const std::string in = bytesOf(preset);
    std::vector<std::pair<std::string, std::string>> given;
    for (const auto& [name, bytes] : files) given.emplace_back(name, bytesOf(bytes));
    void* wav = nullptr;
    size_t size = 0;
    int code;
    {
      py::gil_scoped_release unlocked;
      code = renderWithFiles(in, rate, channels, bits, given, &wav, &size);
    }
    return result(code, wav, size);
  });
  m.def("roll", [](const std::string& kind, uint64_t seed, int rate, int channels, int bits) {
    void* preset = nullptr;
    size_t size = 0;
    int code;
    {
      py::gil_scoped_release unlocked;
      code = quenor_roll_as(kind.c_str(), seed, rate, channels, bits, &preset, &size);
    }
    return result(code, preset, size);
  });
  m.def("mutate", [](const py::bytes& preset, uint64_t seed) {
    const std::string in = bytesOf(preset);
    void* out = nullptr;
    size_t size = 0;
    int code;
    {
      py::gil_scoped_release unlocked;
      code = quenor_mutate(in.data(), in.size(), seed, &out, &size);
    }
    return result(code, out, size);
  });
  m.def("to_text", [](const py::bytes& preset) {
    const std::string in = bytesOf(preset);
    char* text = nullptr;
    check(quenor_preset_to_text(in.data(), in.size(), &text));
    std::string copy = text;
    quenor_free(text);
    return copy;
  });
  m.def("from_text", [](const std::string& text) {
    void* preset = nullptr;
    size_t size = 0;
    check(quenor_text_to_preset(text.c_str(), &preset, &size));
    return takeBytes(preset, size);
  });
  m.def("parameters_json", [] { return std::string(quenor_parameters_json()); });
  m.def("value_text", [](int index, int32_t value) {
    const char* text = quenor_value_text(index, value);
    if (!text) throw py::value_error(quenor_error_text(QUENOR_E_PARAMETER));
    return std::string(text);
  });
}

# The native counterpart of bench/web_measure.mjs: the median time of quenor_render_preset for
# each example preset through build/lib/libquenor.so, in this process (no start-up, no file).
#   python3 bench/native_render_times.py [ROUNDS]
import ctypes, pathlib, statistics, sys, time

root = pathlib.Path(__file__).resolve().parent.parent
lib = ctypes.CDLL(str(root / "build/lib/libquenor.so"))
lib.quenor_render_preset.argtypes = [ctypes.c_char_p, ctypes.c_size_t,
                                     ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]
lib.quenor_free.argtypes = [ctypes.c_void_p]
rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
for preset in sorted(p for p in (root / "presets").iterdir() if p.suffix.lower() == ".syn"):
    data = preset.read_bytes()
    wav, size = ctypes.c_void_p(), ctypes.c_size_t()
    times = []
    for i in range(rounds + 1):
        t = time.perf_counter()
        lib.quenor_render_preset(data, len(data), ctypes.byref(wav), ctypes.byref(size))
        times.append(time.perf_counter() - t)
        lib.quenor_free(wav)
    print(f"render {preset.name:<14} {statistics.median(times[1:]) * 1000:.2f} ms (median of {rounds}, native)")

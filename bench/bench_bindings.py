# Call overhead of the Python module: one small setter called 1,000,000
# times inside an open plot.
import resource
import sys
import time

import vexlar

N = 1000000
vexlar.metafl("VIRT")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
t0 = time.time()
for _ in range(N):
    vexlar.height(36)
t = time.time() - t0
vexlar.vxlfin()
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
sys.stdout.write("%-36s %9.3f s  %8.1f MiB peak  (%.0f ns per call)\n"
                 % ("python%d.%d height x 1e6" % sys.version_info[:2], t, peak, t / N * 1e9))

"""toposort-grade: grades programs of the toposort dialogue against the reference toposort.

Each program runs every case (the dialogue's cases of the transcript table, shipped with the
kit, and generated sessions) with the case's input as a file on standard input; its standard
output and exit status are compared with those of the reference on the same input.
See toposort-grade(1) and docs/grading.md. The command is cli.run.
"""

import os

VERSION = "@PROJECT_VERSION@"
# The kit's own files (the shipped cases, the groups) sit beside the package.
LIB = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))

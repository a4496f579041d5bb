#!/usr/bin/env python3
"""The maker's update server for the tests: serves a folder over HTTP on a free loopback port and
prints the port on its first line. With a second argument, every path asked for is appended to
that file, one line each (tests count the downloads). Under a folder holding a file named
".truncate", a package (*.deb) is sent with the full Content-Length but only its first half, then
the connection closes, as a download cut short does."""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if len(sys.argv) > 2:
            with open(sys.argv[2], "a") as log:
                log.write(self.path + "\n")
        super().do_GET()

    def copyfile(self, source, outputfile):
        folder = os.path.dirname(self.translate_path(self.path))
        if self.path.endswith(".deb") and os.path.exists(os.path.join(folder, ".truncate")):
            data = source.read()
            outputfile.write(data[: len(data) // 2])
            outputfile.flush()
            return
        super().copyfile(source, outputfile)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()

#!/usr/bin/env python3
"""The project's upload page for the transfer tests, behind nginx.

A PUT (or POST) of a multipart body to /trakona/uploadresults.php stores the file part under its
file name in the incoming folder and answers with the signal page. The version announced is the
first line of the file "signal_version" in the state folder (default "Unknown"), the news the
rest. A file "upload_fails" in the state folder makes every upload answer 500 and store nothing.
Every accepted upload adds a line "<file name> <size> <other parts>" to "uploads.log".

Usage: upload_handler.py PORT STATE_FOLDER
"""
import http.server
import os
import re
import sys

PATH = "/trakona/uploadresults.php"


def parse_parts(content_type, body):
    """Splits a multipart body into (name, file name or None, data) triples."""
    m = re.search(r'boundary="?([^";]+)"?', content_type or "")
    if m:
        boundary = m.group(1).encode()
    else:
        # no header: the body's first line is the delimiter
        first = body.split(b"\n", 1)[0].rstrip(b"\r")
        if not first.startswith(b"--"):
            raise ValueError("no boundary")
        boundary = first[2:]
    parts = []
    for chunk in body.split(b"--" + boundary)[1:]:
        if chunk.startswith(b"--"):
            break  # closing delimiter
        if chunk.startswith(b"\r\n"):
            chunk = chunk[2:]
        elif chunk.startswith(b"\n"):
            chunk = chunk[1:]
        sep = b"\r\n\r\n" if b"\r\n\r\n" in chunk else b"\n\n"
        head, _, data = chunk.partition(sep)
        # the line break before the next delimiter belongs to the delimiter
        if data.endswith(b"\r\n"):
            data = data[:-2]
        elif data.endswith(b"\n"):
            data = data[:-1]
        head = head.decode("latin-1")
        name = re.search(r'\bname="([^"]*)"', head)
        filename = re.search(r'\bfilename="([^"]*)"', head)
        parts.append((name.group(1) if name else "",
                      filename.group(1) if filename else None, data))
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = "."

    def log_message(self, fmt, *args):
        with open(os.path.join(self.state, "handler.log"), "a") as log:
            log.write((fmt % args) + "\n")

    def answer(self, status, text):
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def do_PUT(self):
        if self.path.split("?")[0] != PATH:
            return self.answer(404, "not found")
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if os.path.exists(os.path.join(self.state, "upload_fails")):
            return self.answer(500, "upload refused")
        try:
            parts = parse_parts(self.headers.get("Content-Type"), body)
        except ValueError:
            return self.answer(400, "not a multipart body")
        files = [p for p in parts if p[1]]
        if len(files) != 1:
            return self.answer(400, "expected one file part")
        _, filename, data = files[0]
        # the name comes from the client: keep it inside the incoming folder
        if filename != os.path.basename(filename) or filename in (".", ".."):
            return self.answer(400, "bad file name")
        with open(os.path.join(self.state, "incoming", filename), "wb") as f:
            f.write(data)
        others = " ".join(d.decode("latin-1").strip() for _, fn, d in parts if fn is None)
        with open(os.path.join(self.state, "uploads.log"), "a") as log:
            log.write(f"{filename} {len(data)} {others}\n")
        try:
            with open(os.path.join(self.state, "signal_version")) as f:
                signal = f.read().rstrip("\n")
        except OSError:
            signal = "Unknown"
        self.answer(200, "<html><body>\n<p>Thank you.</p>\n"
                         f"<pre id='signal'>{signal}</pre>\n</body></html>\n")

    do_POST = do_PUT


def main():
    port, state = int(sys.argv[1]), sys.argv[2]
    os.makedirs(os.path.join(state, "incoming"), exist_ok=True)
    Handler.state = state
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()

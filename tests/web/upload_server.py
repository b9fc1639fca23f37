#!/usr/bin/env python3
"""The tests' loopback upload server (standard library only).

Serves 127.0.0.1 on a free plain port and a free TLS port, and holds a third
port bound but not listening (a closed port). Writes {"http", "https",
"closed"} as JSON to --ports once it listens. Every request is logged as one
JSON line (method, path, headers, body in hex) to --log.

POST to any path stores the "file_img" part under
<root>/Wrenkit/upload/share/data/ and answers 200. Paths ending in "/500"
answer 500, "/hang" never answers, "/redirect" answers 302. GET serves files
below the root. The server ends by itself after ten idle minutes.
"""
import argparse
import http.server
import json
import os
import socket
import ssl
import threading
import time

last_request = [time.monotonic()]
log_lock = threading.Lock()


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--ports", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    return p.parse_args()


def file_part(body, content_type):
    """The name and bytes of the "file_img" part, or None."""
    marker = "boundary="
    if marker not in content_type:
        return None
    boundary = b"--" + content_type.split(marker, 1)[1].strip().encode()
    for part in body.split(boundary):
        head, sep, data = part.partition(b"\r\n\r\n")
        if not sep or b'name="file_img"' not in head:
            continue
        name = head.split(b'filename="', 1)[1].split(b'"\r\n', 1)[0]
        if data.endswith(b"\r\n"):
            data = data[:-2]
        return name.decode("utf-8", "replace"), data
    return None


def make_handler(args):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def record(self, body):
            last_request[0] = time.monotonic()
            entry = {"method": self.command, "path": self.path,
                     "headers": [[k, v] for k, v in self.headers.items()],
                     "body": body.hex(), "secure": isinstance(self.connection, ssl.SSLSocket)}
            with log_lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")

        def answer(self, status, data=b"", headers=()):
            self.send_response(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def special(self):
            if self.path.endswith("/hang"):
                time.sleep(3600)
                return True
            if self.path.endswith("/500"):
                self.answer(500, b"failed")
                return True
            if self.path.endswith("/redirect"):
                self.answer(302, b"", [("Location", "/elsewhere")])
                return True
            return False

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            self.record(body)
            if self.special():
                return
            found = file_part(body, self.headers.get("Content-Type", ""))
            if found:
                name, data = found
                folder = os.path.join(args.root, "Wrenkit", "upload", "share", "data")
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, os.path.basename(name)), "wb") as f:
                    f.write(data)
            self.answer(200, b"ok")

        def do_GET(self):
            self.record(b"")
            if self.special():
                return
            path = os.path.normpath(os.path.join(args.root, self.path.lstrip("/").split("?", 1)[0]))
            if not path.startswith(os.path.abspath(args.root)) or not os.path.isfile(path):
                self.answer(404, b"missing")
                return
            with open(path, "rb") as f:
                self.answer(200, f.read())

    return Handler


def main():
    args = parse_args()
    args.root = os.path.abspath(args.root)
    handler = make_handler(args)
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    closed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    closed.bind(("127.0.0.1", 0))
    for server in (plain, secure):
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = {"http": plain.server_address[1], "https": secure.server_address[1],
             "closed": closed.getsockname()[1]}
    temp = args.ports + ".tmp"
    with open(temp, "w", encoding="utf-8") as f:
        json.dump(ports, f)
    os.replace(temp, args.ports)
    while time.monotonic() - last_request[0] < 600:
        time.sleep(1)


if __name__ == "__main__":
    main()

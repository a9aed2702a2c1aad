"""A Debian mirror that says nothing: a listener on a loopback port that
takes every connection and never answers, as a mirror that has gone silent
does. apt waits on it until its timeout."""

import socket
import threading


class SilentMirror:
    """Listens while in a `with` block; `uri` names it as a Debian mirror."""

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.uri = f"http://127.0.0.1:{self.listener.getsockname()[1]}/debian"
        self.held = []
        threading.Thread(target=self.take, daemon=True).start()
        return self

    def take(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:  # closed on exit
                return
            self.held.append(connection)

    def __exit__(self, *_):
        self.listener.close()
        for connection in self.held:
            connection.close()

#!/usr/bin/env python3
"""A serial line for the port tests: a pseudo-terminal whose slave side is linked as a COM
port of the Wine prefix, and whose master side is relayed to a TCP connection of the test
program. Usage: pty_line.py <tcp port on 127.0.0.1> <port name, such as COM7>

The link exists once the connection is made; it is removed when the test program closes it.
"""
import os
import select
import signal
import socket
import sys
import tty


def main():
    tcp_port = int(sys.argv[1])
    link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", sys.argv[2].lower())
    # The relay runs in a session of its own whose controlling terminal is the slave side. The
    # wineserver therefore cannot take the slave as its own controlling terminal when it opens
    # it, and closing the master hangs up this session instead of the server (which would
    # answer with a dump of all its objects on its error output).
    if os.fork() != 0:
        return
    os.setsid()
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    master, slave = os.openpty()
    controlling = os.open(os.ttyname(slave), os.O_RDWR)
    tty.setraw(controlling)
    try:
        os.unlink(link)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(slave), link)
    try:
        with socket.create_connection(("127.0.0.1", tcp_port), timeout=10) as connection:
            connection.settimeout(None)
            relay(master, connection)
    finally:
        os.unlink(link)


def relay(master, connection):
    while True:
        ready, _, _ = select.select([master, connection], [], [])
        if connection in ready:
            data = connection.recv(4096)
            if not data:
                return
            os.write(master, data)
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            connection.sendall(data)


if __name__ == "__main__":
    main()

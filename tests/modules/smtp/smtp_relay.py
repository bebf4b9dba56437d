"""An SMTP server for the tests: it writes each message it takes as a JSON file in a folder and refuses the
recipient "nobody". With a certificate it requires STARTTLS and a login, or with "implicit" speaks TLS from the
first byte. It stops when its input closes."""

import json
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.split("@")[0] == "nobody":
            return "550 5.1.1 unknown recipient"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = os.path.join(self.folder, f"{self.count}.json")
        with open(name + ".part", "w") as file:
            json.dump({"sender": envelope.mail_from, "recipients": envelope.rcpt_tos,
                       "text": envelope.original_content.decode("utf-8", "replace")}, file)
        os.rename(name + ".part", name)
        return "250 2.0.0 kept"


def main():
    port, folder, certificate, key, login, password, mode = sys.argv[1:8]
    options = {}
    if certificate and mode == "implicit":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(certificate, key)
        options = {"ssl_context": context}
    elif certificate:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(certificate, key)

        def check(server, session, envelope, mechanism, given):
            return AuthResult(success=(given.login, given.password) == (login.encode(), password.encode()))

        options = {"tls_context": context, "require_starttls": True, "auth_required": True, "authenticator": check}
    controller = Controller(Keeper(folder), hostname="127.0.0.1", port=int(port), **options)
    controller.start()
    sys.stdin.read()
    controller.stop()


main()

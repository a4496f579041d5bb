#!/usr/bin/python3
"""A real SMTP server on loopback for the mail tests (aiosmtpd).

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts connections. Every
message received is parsed with Python's own e-mail parser and written to the output folder as
<n>.json: envelope, the header names in order, decoded headers (the sender's parsed name and
address too), the raw header lines, and each MIME part with its type, charset, transfer encoding
and decoded text.

Options:
  --out DIR            where the messages go (required)
  --tls CERT KEY       offer STARTTLS with this certificate, and require it before MAIL
  --auth LOGIN PASS    require SMTP AUTH with this account
  --refuse ADDRESS     answer 550 to RCPT TO of this address (repeatable)
  --drop ADDRESS       close the connection at RCPT TO of this address (repeatable)
  --delay SECONDS      wait this long before accepting each message's data
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, args):
        self.out = args.out
        self.refuse = set(a.lower() for a in args.refuse)
        self.drop = set(a.lower() for a in args.drop)
        self.delay = args.delay
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refuse:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        if address.lower() in self.drop:
            session.transport.close()
            return "421 4.3.0 closing"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        raw = envelope.original_content or envelope.content
        if isinstance(raw, str):
            raw = raw.encode("utf-8", "surrogateescape")
        message = email.message_from_bytes(raw, policy=email.policy.default)
        header_lines = raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            parts.append({
                "type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "encoding": part.get("Content-Transfer-Encoding", ""),
                "text": part.get_content(),
            })
        self.count += 1
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None,
            "header_names": list(message.keys()),
            "from": str(message["From"]),
            "from_name": message["From"].addresses[0].display_name if message["From"] is not None and message["From"].addresses else None,
            "from_address": message["From"].addresses[0].addr_spec if message["From"] is not None and message["From"].addresses else None,
            "to": str(message["To"]),
            "subject": str(message["Subject"]) if message["Subject"] is not None else None,
            "date": str(message["Date"]),
            "message_id": str(message["Message-ID"]),
            "mime_version": str(message["MIME-Version"]),
            "content_type": message.get_content_type(),
            "raw_headers": header_lines,
            "longest_line": max(len(line) for line in raw.split(b"\r\n")),
            "defects": [str(d) for d in message.defects] + [str(d) for p in message.walk() for d in p.defects],
            "parts": parts,
        }
        name = os.path.join(self.out, "%04d.json" % self.count)
        with open(name + ".tmp", "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        os.replace(name + ".tmp", name)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--auth", nargs=2, metavar=("LOGIN", "PASSWORD"))
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--drop", action="append", default=[])
    parser.add_argument("--delay", type=float, default=0.0)
    args = parser.parse_args()

    handler = Handler(args)
    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (args.auth is not None and isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.auth[0] and auth_data.password.decode() == args.auth[1])
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    def factory():
        return SMTP(handler,
                    hostname="localhost",
                    tls_context=context,
                    require_starttls=context is not None,
                    authenticator=authenticator if args.auth else None,
                    auth_required=args.auth is not None,
                    auth_require_tls=False)

    async def serve():
        server = await asyncio.get_running_loop().create_server(factory, "127.0.0.1", 0)
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        async with server:
            await server.serve_forever()

    try:
        asyncio.run(serve())
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

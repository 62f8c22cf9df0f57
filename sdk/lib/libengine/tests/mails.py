#!/usr/bin/python3
"""Writes the test mails of the engine into the directory given, each as
<name>.eml, written by Python's email package, and beside it <name>.leaves:
the content type of every leaf part (one that is not multipart) in the
order of Message.walk(), one a line."""

import base64
import io
import sys
import zipfile
from email import policy
from email.charset import QP, Charset
from email.header import Header
from email.message import Message
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.message import MIMEMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

# A 2x3 PNG, so that the image converter has something to measure.
PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==")


def text(body, subtype="plain", charset="utf-8"):
    return MIMEText(body, subtype, charset)


def attachment(part, name):
    part.add_header("Content-Disposition", "attachment", filename=name)
    return part


def headers(msg, subject="Test mail"):
    msg["From"] = "Alice Example <alice@example.com>"
    msg["To"] = "bob@example.org"
    msg["Subject"] = subject
    msg["X-Mailer"] = "mails.py"
    msg["Received"] = "from a.example by b.example"
    msg["Received"] = "from c.example by a.example"
    return msg


def nested():
    inner = MIMEMultipart("mixed")
    inner["Subject"] = "inner"
    inner.attach(text("Inner text with www.inner.example.net\n"))
    pdf = MIMEApplication(b"%PDF-1.4 inner attachment\n" * 20, "pdf")
    # An RFC 2047 encoded word as the file name.
    pdf["Content-Disposition"] = 'attachment; filename="%s"' % Header("Bericht \u00fcber M\u00e4rz.pdf",
                                                                       "utf-8").encode()
    inner.attach(pdf)
    alternative = MIMEMultipart("alternative")
    quoted = Charset("utf-8")
    quoted.body_encoding = QP
    alternative.attach(MIMEText("Caf\u00e9 text with a link http://www.example.com/offer and =equals=\n" * 3,
                                "plain", quoted))
    alternative.attach(text("<html><body><p>Visit <a href=\"http://www.example.com/offer\">us</a></p></body></html>",
                            "html"))
    outer = MIMEMultipart("mixed")
    outer.attach(alternative)
    outer.attach(MIMEMessage(inner))
    outer.attach(attachment(MIMEImage(PNG, "png"), "dot.png"))
    return headers(outer)


def sixty():
    outer = MIMEMultipart("mixed")
    for i in range(60):
        outer.attach(text("part %d\n" % (i + 1)))
    return headers(outer)


def alternative():
    outer = MIMEMultipart("alternative")
    outer.attach(text("Plain words of the mail\n"))
    outer.attach(text("<html><body><b>Rich</b> words of the mail</body></html>", "html"))
    return headers(outer)


def two_attachments():
    outer = MIMEMultipart("mixed")
    outer.attach(text("See the two files.\n"))
    outer.attach(attachment(MIMEImage(PNG, "png"), "first.png"))
    outer.attach(attachment(MIMEApplication(b"\x01\x02binary data\xff" * 100, "octet-stream"), "second.bin"))
    return headers(outer)


def plain():
    return headers(text("Hello, a plain mail with http://www.example.com/ and mailto:carol@example.net\n"))


def childless():
    # A multipart part whose body holds no delimiter line: it has no parts.
    empty = Message()
    empty["Content-Type"] = 'multipart/mixed; boundary="never-used"'
    empty.set_payload("Text of a multipart without parts\n")
    outer = MIMEMultipart("mixed")
    outer.attach(text("First\n"))
    outer.attach(empty)
    return headers(outer)


def report():
    outer = MIMEMultipart("mixed")
    outer.attach(text("Our offer: http://www.example.com/offer and http://www.other.example/page\n"))
    outer.attach(attachment(MIMEImage(PNG, "png"), "dot.png"))
    data = bytes((i * 37 + 11) % 251 for i in range(4000))
    outer.attach(attachment(MIMEApplication(data, "octet-stream"), "data.bin"))
    msg = headers(outer, "See http://www.example.com/offer now")
    msg["Reply-To"] = "Replies <" + "r" * 300 + "@example.com>"
    return msg


EICAR = ("X5O!P%@AP[4\\PZX54(P^)7CC)7}$" + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*").encode()


def zipped(members, cut=0):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        for name in members:
            archive.writestr(name, b"MZ program bytes\n")
    raw = data.getvalue()
    return raw[:len(raw) - cut] if cut else raw


def with_zip(members, cut=0):
    outer = MIMEMultipart("mixed")
    outer.attach(text("The archive is attached.\n"))
    outer.attach(attachment(MIMEApplication(zipped(members, cut), "zip"), "archive.zip"))
    return headers(outer)


def single(body, subject, **extra):
    msg = MIMEText(body, "plain", "us-ascii")
    msg["From"] = "Alice Example <alice@example.com>"
    msg["To"] = "bob@example.org"
    if subject is not None:
        msg["Subject"] = subject
    for name, value in extra.items():
        msg[name.replace("_", "-")] = value
    return msg


def dsn():
    outer = MIMEMultipart("report", report_type="delivery-status")
    outer.attach(text("Your mail could not be delivered.\n"))
    status = Message()
    status["Content-Type"] = "message/delivery-status"
    mta = Message()
    mta["Reporting-MTA"] = "dns; mx.example.org"
    recipient = Message()
    recipient["Final-Recipient"] = "rfc822; bob@example.org"
    recipient["Action"] = "failed"
    recipient["Status"] = "5.1.1"
    status.attach(mta)
    status.attach(recipient)
    outer.attach(status)
    return headers(outer, "Returned")


def mixed_empty():
    outer = MIMEMultipart("mixed")
    outer.attach(MIMEText("", "plain", "us-ascii"))
    outer.attach(MIMEText("", "plain", "us-ascii"))
    return headers(outer, "")


def named(parts):
    outer = MIMEMultipart("mixed")
    outer.attach(text("Files attached.\n"))
    for data, name in parts:
        part = MIMEApplication(data, "octet-stream")
        if name:
            part.add_header("Content-Disposition", "attachment", filename=name)
        outer.attach(part)
    return headers(outer)


def iframe():
    return headers(text("<html><body><p>Hi</p><iframe src=\"http://www.example.com/x\" width=0 height=0>"
                        "</iframe></body></html>", "html"))


def gtube():
    return headers(text("Test mail\nXJS*C4JDBQADN1.NSBN3*2IDNEN*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL*C.34X\n"))


def leaves(msg):
    return [part.get_content_type() for part in msg.walk() if not part.is_multipart()]


MAILS = {"nested": nested, "sixty": sixty, "alternative": alternative, "two-attachments": two_attachments,
         "plain": plain, "childless": childless, "report": report,
         "bounce-header": lambda: single("Mail to x failed.\n", "Hello", X_Failed_Recipients="x@example.org"),
         "bounce-dsn-subject": lambda: single("Mail to x failed.\n", "Delivery Status Notification (Failure)"),
         "bounce-undelivered": lambda: single("Mail to x failed.\n", "Undelivered Mail Returned to Sender"),
         "bounce-report": dsn,
         "empty": lambda: single("", None), "empty-body": lambda: single("", "A subject"),
         "mixed-empty": mixed_empty,
         "size-12": lambda: single("abcdefghijkl", "s"), "size-13": lambda: single("abcdefghijklm", "s"),
         "setup-exe": lambda: named([(b"MZ", "SETUP.EXE")]),
         "zip-lower": lambda: with_zip(["docs/readme.txt", "setup.exe"]),
         "zip-upper": lambda: with_zip(["SETUP.EXE"]),
         "zip-two": lambda: with_zip(["a/setup.exe", "b/SETUP.EXE"]),
         "zip-cut": lambda: with_zip(["setup.exe"], cut=10),
         "zip-none": lambda: with_zip(["readme.txt", "noextension"]),
         "not-zip": lambda: named([(b"just some text, no archive at all\n" * 4, "archive.zip")]),
         "iframe": iframe,
         "invoice": lambda: named([(b"first file\n", "notes.txt"), (zipped(["invoice.pdf"]), "invoice.zip")]),
         "invoice-nameless": lambda: named([(b"first file\n", "notes.txt"), (zipped(["invoice.pdf"]), None)]),
         "virus-ext": lambda: named([(EICAR, "report.EXE"), (EICAR, None), (EICAR, "notes.txt")]),
         "gtube": gtube}

if __name__ == "__main__":
    for name, make in MAILS.items():
        msg = make()
        with open("%s/%s.eml" % (sys.argv[1], name), "wb") as f:
            f.write(msg.as_bytes(policy=policy.compat32.clone(linesep="\r\n")))
        with open("%s/%s.leaves" % (sys.argv[1], name), "w") as f:
            f.write("".join(kind + "\n" for kind in leaves(msg)))

#!/usr/bin/python3
"""Writes the test mails of the engine into the directory given, each as
<name>.eml, written by Python's email package, and beside it <name>.leaves:
the content type of every leaf part (one that is not multipart) in the
order of Message.walk(), one a line."""

import base64
import sys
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


def leaves(msg):
    return [part.get_content_type() for part in msg.walk() if not part.is_multipart()]


MAILS = {"nested": nested, "sixty": sixty, "alternative": alternative, "two-attachments": two_attachments,
         "plain": plain, "childless": childless, "report": report}

if __name__ == "__main__":
    for name, make in MAILS.items():
        msg = make()
        with open("%s/%s.eml" % (sys.argv[1], name), "wb") as f:
            f.write(msg.as_bytes(policy=policy.compat32.clone(linesep="\r\n")))
        with open("%s/%s.leaves" % (sys.argv[1], name), "w") as f:
            f.write("".join(kind + "\n" for kind in leaves(msg)))

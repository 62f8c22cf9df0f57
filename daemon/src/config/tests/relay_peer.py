# An SMTP relay for the relay check: aiosmtpd on 127.0.0.1 at a free port,
# printing "PORT <n>" when ready and logging "HELO <name>" for every HELO
# to the log file named by its second argument. Modes: "accept" answers as a relay
# does; "refuse-helo" answers HELO with 550; "greet-554" greets with 554
# and closes (plain asyncio, no SMTP session). Ends when its input closes.
import asyncio
import sys

try:
    from aiosmtpd.smtp import SMTP
except ImportError:
    sys.exit(3)

mode = sys.argv[1]
log = open(sys.argv[2], 'a', buffering=1)


class Handler:
    async def handle_HELO(self, server, session, envelope, hostname):
        log.write('HELO %s\n' % hostname)
        if mode == 'refuse-helo':
            return '550 go away'
        session.host_name = hostname
        return '250 relay.test'


async def greet_554(reader, writer):
    writer.write(b'554 no service here\r\n')
    await writer.drain()
    writer.close()


async def main():
    loop = asyncio.get_running_loop()
    if mode == 'greet-554':
        server = await asyncio.start_server(greet_554, '127.0.0.1', 0)
    else:
        server = await loop.create_server(lambda: SMTP(Handler(), hostname='relay.test'), '127.0.0.1', 0)
    print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())

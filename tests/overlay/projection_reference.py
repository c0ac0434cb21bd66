#!/usr/bin/python3
"""Reference values for tst_projection.qml, computed with OpenCV.

The camera model first moves a world point into camera coordinates (height,
then tilt and roll, as the overlay does); the lens is then OpenCV's own:
cv2.fisheye.projectPoints for the fish-eye model and cv2.projectPoints with
twelve coefficients (k1, k2, p1, p2, k3, k4, k5, k6, s1, s2, s3, s4) for the
rational and thin-prism model. Pixels are divided by the model's image size.

A development tool only (Debian: python3-opencv); the test holds the printed
table. Run: tests/overlay/projection_reference.py
"""
import math

import cv2
import numpy as np

MODELS = {
    "fisheye": dict(fx=300.0, fy=310.0, cx=640.0, cy=480.0,
                    k=[0.05, -0.01, 0.003, -0.0005] + [0.0] * 8,
                    camHeight=3000.0, tilt=20.0, roll=0.0, fisheye=1, org=(1280, 960)),
    "fisheye-rolled": dict(fx=300.0, fy=310.0, cx=640.0, cy=480.0,
                           k=[0.05, -0.01, 0.003, -0.0005] + [0.0] * 8,
                           camHeight=3000.0, tilt=20.0, roll=5.0, fisheye=1, org=(1280, 960)),
    "rational": dict(fx=800.0, fy=790.0, cx=640.0, cy=360.0,
                     k=[-0.2, 0.05, 0.001, -0.0015, 0.01, 0.02, -0.01, 0.003,
                        0.0005, -0.0002, 0.0004, -0.0001],
                     camHeight=3200.0, tilt=30.0, roll=10.0, fisheye=0, org=(1280, 720)),
    "rational-untilted": dict(fx=800.0, fy=790.0, cx=640.0, cy=360.0,
                              k=[-0.2, 0.05, 0.001, -0.0015, 0.01, 0.02, -0.01, 0.003,
                                 0.0005, -0.0002, 0.0004, -0.0001],
                              camHeight=3200.0, tilt=0.0, roll=0.0, fisheye=0, org=(1280, 720)),
}

POINTS = [(0, 0, 0), (500, -300, 0), (-800, 600, 1700), (1200, 900, 900), (-300, -1500, 1000)]


def camera_point(m, x, y, z):
    z = m["camHeight"] - z
    t = math.radians(m["tilt"])
    if not m["roll"]:
        return x, math.cos(t) * y + math.sin(t) * z, -math.sin(t) * y + math.cos(t) * z
    r = math.radians(m["roll"])
    return (math.cos(r) * x + math.sin(r) * math.cos(t) * y + math.sin(r) * math.sin(t) * z,
            -math.sin(r) * x + math.cos(r) * math.cos(t) * y + math.cos(r) * math.sin(t) * z,
            -math.sin(t) * y + math.cos(t) * z)


def project(m, points):
    cam = np.array([camera_point(m, *p) for p in points], dtype=np.float64).reshape(-1, 1, 3)
    K = np.array([[m["fx"], 0, m["cx"]], [0, m["fy"], m["cy"]], [0, 0, 1]], dtype=np.float64)
    zero = np.zeros((3, 1), dtype=np.float64)
    if m["fisheye"]:
        D = np.array(m["k"][:4], dtype=np.float64).reshape(4, 1)
        uv, _ = cv2.fisheye.projectPoints(cam, zero, zero, K, D)
    else:
        D = np.array(m["k"], dtype=np.float64)
        uv, _ = cv2.projectPoints(cam, zero, zero, K, D)
    w, h = m["org"]
    return [(float(u) / w, float(v) / h) for u, v in uv.reshape(-1, 2)]


def main():
    print("// printed by projection_reference.py (OpenCV %s)" % cv2.__version__)
    for name, m in MODELS.items():
        for p, (u, v) in zip(POINTS, project(m, POINTS)):
            print('{ model: "%s", world: [%g, %g, %g], u: %.12f, v: %.12f },' % (name, *p, u, v))


if __name__ == "__main__":
    main()
